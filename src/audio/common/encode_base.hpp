#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <zentravox/types.h>

#include "audio/common/codec_format.hpp"
#include "base/bytes.hpp"
#include "common/errors/error.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {

/// Turns 20 ms frames of voice into the payloads of voice packets.
///
/// One thread at a time encodes; any thread may read or change the settings meanwhile.
class Encode_Base {
public:
    static constexpr unsigned highest_quality = 10;

    virtual ~Encode_Base() = default;

    /// Encodes `frames() * channels()` interleaved samples, which may be overwritten.
    /// The result is valid until the next call, and empty on failure.
    Byte_View encodeSoundStream(std::span<std::int16_t> frame);

    /// Values above the highest count as the highest.
    void setQuality(unsigned quality);

    /// Reads "name", "bitrate" or "quality".
    Error getConfigValue(std::string_view key, std::string& value) const;

    CodecType codec() const { return m_codec; }
    bool allowEchoCancelling() const { return m_codec != CODEC_OPUS_MUSIC; }
    bool allowPreprocessing() const { return m_format.family != Codec_Family::opus; }
    int bit_depth() const { return 16; }
    int channels() const { return m_format.channels; }
    int sample_rate() const { return m_format.sample_rate; }
    int frames() const { return m_format.frames(); }

protected:
    /// Reported by a constructor whose library refused to make an encoder.
    static constexpr Error creation_failed = Error::not_implemented;

    Encode_Base(CodecType codec, Log_Channel logger);

    const Log_Channel m_logger;

private:
    static constexpr std::size_t max_packet_size = 3840;
    static constexpr unsigned quality_not_set = 255;

    // These run under the mutex.

    /// The length of the packet; nothing on failure.
    virtual std::optional<std::size_t> encode(std::span<std::int16_t> frame, Byte_Span packet) = 0;
    virtual void apply_quality(unsigned quality) = 0;
    virtual std::string name() const = 0;
    /// In bits a second for Speex, and in bytes a second for the others.
    virtual int bitrate() const = 0;

    const CodecType m_codec;
    const Codec_Format m_format;
    std::array<std::uint8_t, max_packet_size> m_packet{};

    /// Also guards the codec's state.
    mutable std::mutex m_mutex;
    unsigned m_quality = quality_not_set;
};

/// The encoder of a codec; null, with `error` set, when there is no such codec or its library refuses.
std::unique_ptr<Encode_Base> create_encoder(std::uint64_t connection_id, unsigned codec, unsigned quality,
                                            Error& error);

} // namespace com::zentravox::audio
