#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "audio/dsp/speex_resampler.hpp"

namespace com::zentravox::audio::playback {

/// Plays out one decoded block after another at the playback rate.
class Sample_Buffer_Data {
public:
    /// The samples are borrowed until they are used up. While the format stays, so does the resampler's history.
    void set(std::span<const std::int16_t> samples, int channels, int in_rate, int out_rate);

    /// Writes at most `frames` frames, with the block's channels, and returns their number.
    int get(std::int16_t* out, int frames);

    bool empty() const { return m_samples.empty(); }
    int channels() const { return m_channels; }

private:
    std::span<const std::int16_t> m_samples; ///< Those not yet read.
    int m_channels = 1;
    int m_in_rate = 0;
    int m_out_rate = 0;
    std::optional<Speex_Resampler> m_resampler;
};

} // namespace com::zentravox::audio::playback
