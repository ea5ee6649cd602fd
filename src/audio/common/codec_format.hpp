#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <zentravox/types.h>

namespace com::zentravox::audio {

/// Every codec carries 20 ms in a packet.
inline constexpr int voice_periods_per_second = 50;

enum class Codec_Family { speex, celt, opus };

/// The sound that a codec takes and gives, in interleaved 16-bit samples.
struct Codec_Format {
    Codec_Family family;
    int sample_rate;
    int channels;

    constexpr int frames() const { return sample_rate / voice_periods_per_second; }
    constexpr int samples() const { return frames() * channels; }
};

/// Indexed by CodecType.
inline constexpr std::array codec_formats{
    Codec_Format{Codec_Family::speex, 8000, 1},  // CODEC_SPEEX_NARROWBAND
    Codec_Format{Codec_Family::speex, 16000, 1}, // CODEC_SPEEX_WIDEBAND
    Codec_Format{Codec_Family::speex, 32000, 1}, // CODEC_SPEEX_ULTRAWIDEBAND
    Codec_Format{Codec_Family::celt, 48000, 1},  // CODEC_CELT_MONO
    Codec_Format{Codec_Family::opus, 48000, 1},  // CODEC_OPUS_VOICE
    Codec_Format{Codec_Family::opus, 48000, 2},  // CODEC_OPUS_MUSIC
};

/// The most samples that a period of any codec holds.
inline constexpr std::size_t max_voice_period_samples = codec_formats[CODEC_OPUS_MUSIC].samples();

/// Nothing for a number that names no codec.
constexpr std::optional<Codec_Format> codec_format(unsigned codec) {
    if (codec >= codec_formats.size()) return std::nullopt;
    return codec_formats[codec];
}

} // namespace com::zentravox::audio
