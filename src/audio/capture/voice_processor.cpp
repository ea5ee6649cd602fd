#include "audio/capture/voice_processor.hpp"

#include <algorithm>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {
namespace {

constexpr int gain_target_dbfs = 9;
constexpr int gain_compression_db = 20;

void mix_to_mono(Apm_Block& stereo) {
    const std::size_t frames = stereo.samples.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) stereo.samples[i] = (stereo.samples[i] + stereo.samples[frames + i]) / 2;
    stereo.channels = 1;
}

} // namespace

Voice_Processor::Voice_Processor(const Pre_Process_Settings& settings) : m_settings(settings) {
    update_apm_config();
}

float Voice_Processor::speech_probability(I_Audio_Buffer& buffer) {
    // A voice may reach only one side of a stereo device, so the detector hears all of them, mixed.
    const Apm_Block block = load(buffer, 0);
    const std::size_t frames = buffer.num_frames_per_channel();
    const auto mixed = block.samples.first(frames);
    const float scale = int16_full_scale / static_cast<float>(std::max<std::size_t>(block.channels, 1));
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t channel = 1; channel < block.channels; ++channel)
            mixed[i] += block.samples[channel * frames + i];
        mixed[i] *= scale;
    }
    return m_detector.analyze(mixed);
}

int Voice_Processor::process_apm_capture(I_Audio_Buffer& buffer, std::uint32_t rate, std::size_t max_channels) {
    const Apm_Config config = update_apm_config();
    Apm_Block input = load(buffer, rate);
    if (input.channels == 2 && config.echo_canceller) mix_to_mono(input);

    const std::size_t channels = std::min(input.channels, max_channels);
    m_output.assign(channels * processing_frames, 0.0F);
    const int result =
        m_apm->process_stream(input, {m_output, processing_rate, channels}, m_key_pressed.exchange(false));
    buffer.copy_from(m_output, static_cast<std::uint16_t>(channels), Sample_Layout::planar, all_channels);
    return result;
}

int Voice_Processor::process_loopback(I_Audio_Buffer& buffer, std::uint32_t rate) {
    return m_apm->process_reverse_stream(load(buffer, rate));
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

Apm_Block Voice_Processor::load(I_Audio_Buffer& buffer, std::uint32_t rate) {
    m_input.resize(buffer.num_channels_used() * buffer.num_frames_per_channel());
    buffer.copy_to(m_input, Sample_Layout::planar, Output_Channels::stored);
    return {m_input, rate, buffer.num_channels_used()};
}

} // namespace com::zentravox::audio
