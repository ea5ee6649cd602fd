/*
 * Feeds captured sound to the audio-processing library to be cleaned, and loopback sound as its
 * reverse stream. A captured block is loaded as planar floats, judged for speech if asked, perhaps
 * mixed to mono, processed and written back to its buffer. The settings are applied anew for each
 * captured block, so a change takes effect with the next one. Capture and buffer loopback share
 * `m_input`, so they must not run at the same time.
 */
#include "audio/capture/voice_processor.hpp"

#include <algorithm>

#include "audio/dsp/block_format.hpp"
#include "audio/dsp/sample_conversion.hpp"

namespace com::zentravox::audio {
namespace {

constexpr int gain_target_dbfs = 9;
constexpr int gain_compression_db = 20;

// The planar layout puts the second channel in the upper half. The mix overwrites the first half
// in place: 0.5 and 0.25 become 0.375.
void mix_to_mono(Apm_Block& stereo) {
    const std::size_t frames = stereo.samples.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) stereo.samples[i] = (stereo.samples[i] + stereo.samples[frames + i]) / 2;
    stereo.channels = 1;
}

} // namespace

Voice_Processor::Voice_Processor(const Pre_Process_Settings& settings) : m_settings(settings) {
    update_apm_config();
}

float Voice_Processor::speech_probability(const Apm_Block& block) {
    // A voice may reach only one side of a stereo device, so the detector hears all of them, mixed.
    const std::size_t frames = block.samples.size() / std::max<std::size_t>(block.channels, 1);
    // One factor both averages the channels and lifts the samples to the 16-bit range; the floor
    // of 1 avoids a division by zero.
    const float scale = int16_full_scale / static_cast<float>(std::max<std::size_t>(block.channels, 1));
    m_mixed.resize(frames);
    if (block.channels <= 1) {
        sample_conversion::scale(block.samples.first(frames), scale, m_mixed);
    } else {
        for (std::size_t i = 0; i < frames; ++i) {
            float mixed = block.samples[i];
            for (std::size_t channel = 1; channel < block.channels; ++channel)
                mixed += block.samples[channel * frames + i];
            m_mixed[i] = mixed * scale;
        }
    }
    return m_detector.analyze(m_mixed);
}

Voice_Processor::Cleaned Voice_Processor::process_apm_capture(I_Audio_Buffer& buffer, std::uint32_t rate,
                                                              std::size_t max_channels, bool judge_speech) {
    // The returned copy keeps the mono decision below in step with what the library was just told,
    // even if another thread changes `aec` meanwhile.
    const Apm_Config config = update_apm_config();
    Apm_Block input = load(buffer, rate);
    Cleaned cleaned{};
    if (judge_speech) cleaned.speech_probability = speech_probability(input);
    if (input.channels == 2 && config.echo_canceller) mix_to_mono(input);

    const std::size_t channels = std::min(input.channels, max_channels);
    m_output.assign(channels * processing_frames, 0.0F);
    // The exchange hands a key press to one block and clears it for the next.
    cleaned.error = m_apm->process_stream(input, {m_output, processing_rate, channels}, m_key_pressed.exchange(false));
    buffer.copy_from(m_output, static_cast<std::uint16_t>(channels), Sample_Layout::planar, all_channels);
    return cleaned;
}

int Voice_Processor::process_loopback(I_Audio_Buffer& buffer, std::uint32_t rate) {
    return m_apm->process_reverse_stream(load(buffer, rate));
}

int Voice_Processor::process_loopback(std::span<const std::int16_t> block, std::uint32_t rate) {
    return m_apm->process_reverse_stream(block, rate);
}

Apm_Config Voice_Processor::update_apm_config() {
    const Apm_Config config{
        .echo_canceller = m_settings.aec,
        .noise_suppression = m_settings.denoise,
        .noise_suppression_level = m_settings.denoiser_level,
        .transient_suppression = m_settings.typing_suppression,
        .gain_control = {.enabled = m_settings.agc,
                         .target_level_dbfs = gain_target_dbfs,
                         .compression_gain_db = gain_compression_db,
                         .enable_limiter = true},
    };
    m_apm->apply_config(config);
    return config;
}

// The result is a view of `m_input`, so it is valid until the next call.
Apm_Block Voice_Processor::load(I_Audio_Buffer& buffer, std::uint32_t rate) {
    m_input.resize(buffer.num_channels_used() * buffer.num_frames_per_channel());
    buffer.copy_to(m_input, Sample_Layout::planar, Output_Channels::stored);
    return {m_input, rate, buffer.num_channels_used()};
}

} // namespace com::zentravox::audio
