#include "audio/playback/talker/sample_buffer_data.hpp"

#include <algorithm>

#include "audio/playback/mix/sound_block.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio::playback {

void Sample_Buffer_Data::set(std::span<const std::int16_t> samples, int channels, int in_rate, int out_rate) {
    m_samples = samples;
    if (channels == m_channels && in_rate == m_in_rate && out_rate == m_out_rate) return;

    m_channels = channels;
    m_in_rate = in_rate;
    m_out_rate = out_rate;
    m_resampler.reset();
    if (in_rate == out_rate) return;
    int err = 0;
    m_resampler.emplace(channels, in_rate, out_rate, playback_resampler_quality, err);
    ZVX_ASSERT(err == 0, playback_log_channel);
}

int Sample_Buffer_Data::get(std::int16_t* out, int frames) {
    auto consumed = static_cast<std::uint32_t>(m_samples.size() / m_channels);
    auto produced = static_cast<std::uint32_t>(frames);
    if (!m_resampler) {
        consumed = produced = std::min(consumed, produced);
        std::copy_n(m_samples.begin(), consumed * m_channels, out);
    } else if (m_resampler->process_interleaved_int(m_samples.data(), &consumed, out, &produced) != 0) {
        Log::critical("Error during speex_resampler_process_interleaved", playback_log_channel);
    }
    m_samples = m_samples.subspan(consumed * m_channels);
    return static_cast<int>(produced);
}

} // namespace com::zentravox::audio::playback
