#include "audio/device/playback_state.hpp"

#include <algorithm>
#include <utility>

#include "audio/format/samples.hpp"
#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Error no_data = Error::there_is_no_sound_data_for_this_period;

/// The most that is rendered into a buffer of ours at once.
constexpr int chunk_frames = 2048;
constexpr int resampled_slack_frames = 512;
constexpr int resampler_quality = 3;

/// Silence goes through the resampler for this long after a sound, to bring out the end of that sound.
constexpr int flush_frames = 480;

} // namespace

std::unique_ptr<Playback_State> Playback_State::create(const ModeInfoInstance& instance, Renderer renderer) {
    std::unique_ptr<Playback_State> state(new Playback_State(instance, std::move(renderer)));
    if (instance.m_frequency == internal_sample_rate) return state;
    int error = 0;
    state->m_resampler.emplace(instance.channels(), internal_sample_rate, instance.m_frequency, resampler_quality,
                               error);
    if (error == 0) return state;
    Log_Channel{}.error("speex_resampler_init in SoundDeviceManagerInfo::initPlaybackBuffers failed with ", error);
    return nullptr;
}

Playback_State::Playback_State(const ModeInfoInstance& instance, Renderer renderer)
    : m_instance(instance),
      m_channels(instance.channels()),
      m_layout(instance.m_channel_mask),
      m_renderer(std::move(renderer)),
      m_silence_frames(flush_frames) {
    int staged_frames = chunk_frames;
    if (instance.m_frequency != internal_sample_rate) {
        m_resample_in.resize(m_channels * chunk_frames);
        const auto scaled_chunk = std::int64_t{chunk_frames} * instance.m_frequency / internal_sample_rate;
        staged_frames = m_resampled_capacity = static_cast<int>(scaled_chunk) + resampled_slack_frames;
    }
    if (instance.m_bit_depth != internal_bit_depth) {
        m_converter =
            SoundBufferConverter::getConverter(internal_bit_depth, m_channels, instance.m_bit_depth, m_channels);
        m_mix_buffer.resize(m_channels * staged_frames);
    }
}

Error Playback_State::acquirePlaybackData(const zvxsoundbackend_playbackParams& period) {
    if (period.contextId != m_instance.m_context_id) return Error::internal_playback;
    if (period.sampleCount <= 0) return Error::ok;
    if (!period.sampleBuffer) return Error::internal_playback;
    auto* const output = static_cast<std::byte*>(period.sampleBuffer);
    if (m_resampler) return acquirePlaybackDataResample(output, period.sampleCount);
    if (m_converter) return acquirePlaybackDataMix(output, period.sampleCount);
    return render(static_cast<std::int16_t*>(period.sampleBuffer), period.sampleCount);
}

Error Playback_State::render(std::int16_t* samples, int frames) {
    std::uint32_t fill_mask = 0;
    const Error error = m_renderer(m_layout, samples, frames, fill_mask);
    if (!error || error == no_data) fillChannels(samples, frames, m_channels, fill_mask);
    return error;
}

Error Playback_State::acquirePlaybackDataMix(std::byte* output, int frames) {
    const bool single_chunk = frames <= chunk_frames;
    while (frames > 0) {
        const int chunk = std::min(frames, chunk_frames);
        const Error error = render(m_mix_buffer.data(), chunk);
        if (error && (error != no_data || single_chunk)) return error;
        m_converter->convert(m_mix_buffer.data(), output, chunk);
        output += chunk * m_instance.frame_bytes();
        frames -= chunk;
    }
    return Error::ok;
}

Error Playback_State::acquirePlaybackDataResample(std::byte* output, int frames) {
    // A period can be given up only as a whole, and not while sound from the last one is waiting.
    bool may_report_silence = m_pending_frames == 0;
    while (frames > 0) {
        const int wanted = std::min(frames, m_resampled_capacity);
        const auto need = static_cast<int>(m_resampler->in_samples_for_out_samples(0, wanted));
        const int room = chunk_frames - m_pending_frames;
        const int chunk = std::clamp(need - m_pending_frames, 0, room);
        if (auto error = top_up_resampler_input(chunk, may_report_silence && chunk != room)) return error;
        may_report_silence = false;

        const int offered = m_pending_frames;
        const auto produced = resample(output, wanted);
        if (!produced) return Error::internal_playback;
        if (*produced == 0 && m_pending_frames == offered) {
            Log_Channel{}.error("acquirePlaybackDataResample samples did not reduce ", frames, ' ', m_pending_frames,
                                ' ', chunk, ' ', need, ' ', m_instance.m_frequency);
            return Error::internal_playback;
        }
        output += *produced * m_instance.frame_bytes();
        frames -= *produced;
    }
    return Error::ok;
}

Error Playback_State::top_up_resampler_input(int chunk, bool may_report_silence) {
    const Error error = chunk == 0 ? Error::ok : render(m_resample_in.data() + m_pending_frames * m_channels, chunk);
    if (error && error != no_data) return error;
    if (error && may_report_silence) {
        if (m_silence_frames >= flush_frames) return no_data;
        m_silence_frames += chunk;
    } else {
        m_silence_frames = 0;
    }
    m_pending_frames += chunk;
    return Error::ok;
}

std::optional<int> Playback_State::resample(std::byte* output, int frames) {
    auto consumed = static_cast<std::uint32_t>(m_pending_frames);
    auto produced = static_cast<std::uint32_t>(frames);
    std::int16_t* const target = m_converter ? m_mix_buffer.data() : reinterpret_cast<std::int16_t*>(output);
    if (m_resampler->process_interleaved_int(m_resample_in.data(), &consumed, target, &produced) != 0) {
        Log_Channel{}.error("Error during SoundDeviceManagerInfo::acquirePlaybackDataResample");
        return std::nullopt;
    }
    if (m_converter) m_converter->convert(target, output, static_cast<int>(produced));
    const auto input = m_resample_in.begin();
    std::shift_left(input, input + m_pending_frames * m_channels, consumed * m_channels);
    m_pending_frames -= static_cast<int>(consumed);
    return static_cast<int>(produced);
}

} // namespace com::zentravox::audio
