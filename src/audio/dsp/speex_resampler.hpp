#pragma once

#include <cstdint>
#include <vector>

#include <speex/speex_resampler.h>

#include "base/c_handle.hpp"

namespace com::zentravox::audio {

/// A speexdsp resampler for interleaved frames, which also knows each channel's phase. The library keeps that to
/// itself, and without it nobody can tell how much input a given output needs.
///
/// The calls follow the library's convention: `in_len` and `out_len` give the frames offered and the room, and come
/// back as the frames consumed and produced; the result is its error code, 0 on success. The single-channel calls
/// take pointers to that channel's first sample within interleaved frames.
class Speex_Resampler {
public:
    /// When `error` is not 0 afterwards, the object must not be used.
    Speex_Resampler(std::uint32_t channels, std::uint32_t in_rate, std::uint32_t out_rate, int quality, int& error);

    /// A null `in` stands for silence.
    int process_int(std::uint32_t channel, const std::int16_t* in, std::uint32_t* in_len, std::int16_t* out,
                    std::uint32_t* out_len);
    int process_float(std::uint32_t channel, const float* in, std::uint32_t* in_len, float* out,
                      std::uint32_t* out_len);

    /// All channels at once.
    int process_interleaved_int(const std::int16_t* in, std::uint32_t* in_len, std::int16_t* out,
                                std::uint32_t* out_len);

    /// The input frames that are enough for the channel's next `out_len` frames.
    std::uint32_t in_samples_for_out_samples(std::uint32_t channel, std::uint32_t out_len) const;

private:
    void advance(std::uint32_t channel, std::uint32_t produced);

    C_Handle<SpeexResamplerState, speex_resampler_destroy> m_state;
    /// Every output frame moves on by `m_numerator / m_denominator` input frames.
    std::uint32_t m_numerator = 1;
    std::uint32_t m_denominator = 1;
    /// Each channel's position between two input frames, in units of `1 / m_denominator`.
    std::vector<std::uint32_t> m_phases;
};

/// Feeds `*in_len` frames of silence to one channel, which flushes the tail of its last sound.
int speex_resampler_process_zeroes_int(Speex_Resampler& resampler, std::uint32_t channel, std::uint32_t* in_len,
                                       std::int16_t* out, std::uint32_t* out_len);
int speex_resampler_process_zeroes_float(Speex_Resampler& resampler, std::uint32_t channel, std::uint32_t* in_len,
                                         float* out, std::uint32_t* out_len);

int speex_resampler_in_samples_for_out_samples(const Speex_Resampler& resampler, std::uint32_t channel,
                                               std::uint32_t out_len, std::uint32_t* in_len);

} // namespace com::zentravox::audio
