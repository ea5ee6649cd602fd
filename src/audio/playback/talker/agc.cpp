/*
 * Two gain controls for a talker's voice. Agc copies the channel with the highest peak to a
 * speexdsp pre-processor, reads back the gain it arrived at and applies that to all channels; a
 * voice detector sets how fast the gain may rise. Apm_Agc instead lets the audio-processing
 * library rewrite the samples, as planar floats.
 */
#include "audio/playback/talker/agc.hpp"

#include <algorithm>
#include <cmath>

#include "audio/dsp/block_format.hpp"
#include "audio/format/samples.hpp"
#include "audio/format/volume.hpp"

namespace com::zentravox::audio::playback {
namespace {

constexpr int usual_chunk_frames = block_frames(internal_sample_rate);

constexpr float target_level = 8000;
// Holds until the first heard chunk brings the detector's own figure.
constexpr int first_increment_db = 1;
constexpr int decrement_db = -40;

constexpr Apm_Config adaptive_gain{
    .gain_control = {.enabled = true,
                     .target_level_dbfs = 12,
                     .compression_gain_db = 3,
                     .enable_limiter = false,
                     .analog_gain_controller = true},
};

/// The first channel if no sample is above 0.
std::size_t channel_of_peak(std::span<const std::int16_t> chunk, int channels) {
    const auto peak = std::ranges::max_element(chunk);
    // With two channels, a peak at index 5 lies in channel 5 % 2 = 1.
    return *peak > 0 ? (peak - chunk.begin()) % channels : 0;
}

} // namespace

Agc::Agc() {
    initialize(usual_chunk_frames, internal_sample_rate);
}

void Agc::initialize(int frames, int sample_rate) {
    // Runs before every chunk, but goes on only when the meter answers true. Setting everything
    // again each time would put the increment back to 1 dB, and an invented chunk would lose the
    // one left by the last voice heard.
    if (!m_meter.initialize(frames, sample_rate)) return;
    m_detector_input.resize(frames);
    m_meter_input.resize(frames);
    m_meter.set(speex_request::set_denoise, false);
    m_meter.set(speex_request::set_agc, true);
    m_meter.set(speex_request::set_agc_level, target_level);
    m_meter.set(speex_request::set_agc_increment, first_increment_db);
    m_meter.set(speex_request::set_agc_decrement, decrement_db);
    m_meter.set(speex_request::set_dereverb, false);
}

void Agc::process(std::span<std::int16_t> chunk, int channels, int sample_rate) {
    measure(chunk, channels, sample_rate, true);
}

void Agc::process_invented(std::span<std::int16_t> chunk, int channels, int sample_rate) {
    measure(chunk, channels, sample_rate, false);
}

void Agc::measure(std::span<std::int16_t> chunk, int channels, int sample_rate, bool heard) {
    if (chunk.empty() || channels == 0 || sample_rate == 0) return;
    initialize(static_cast<int>(chunk.size()) / channels, sample_rate);

    const std::size_t measured = channel_of_peak(chunk, channels);
    for (std::size_t frame = 0; frame < m_meter_input.size(); ++frame) {
        m_detector_input[frame] = m_meter_input[frame] = chunk[frame * channels + measured];
    }
    if (heard) {
        // A probability of 0.95 allows 3 dB a second, 0.7 allows 1, and 0.5 or less allows none.
        m_meter.set(speex_request::set_agc_increment, increment_for(m_detector.analyze(m_detector_input)));
    } else {
        m_detector.hear_guess(m_detector_input);
    }

    // The pre-processor only measures, on a copy: its own output would come late and coloured.
    m_meter.run(m_meter_input);
    if (!m_meter.get(speex_request::get_agc)) return;

    const float gain = db_to_volume(static_cast<float>(m_meter.get(speex_request::get_agc_gain)));
    // Adding 0.5 before the floor rounds to the nearest integer: 4.5 gives 5, and -4.5 gives -4.
    for (std::int16_t& sample : chunk) sample = saturate_sample(std::floor(gain * sample + 0.5F));
}

Apm_Agc::Apm_Agc() : m_apm(Vox_Apm_Factory::create_shared_vox_apm()), m_samples(usual_chunk_frames) {
    m_apm->apply_config(adaptive_gain);
}

void Apm_Agc::process(std::span<std::int16_t> chunk, int channels, int sample_rate) {
    m_samples.resize(chunk.size());
    const std::size_t frames = chunk.size() / channels;
    // Sample 3 of a stereo chunk of 480 frames is frame 1 of channel 1, and goes to 1 * 480 + 1 =
    // 481.
    const auto planar = [&](std::size_t i) -> float& { return m_samples[i % channels * frames + i / channels]; };
    for (std::size_t i = 0; i < chunk.size(); ++i) planar(i) = chunk[i] / int16_full_scale;
    const Apm_Block block{m_samples, static_cast<std::uint32_t>(sample_rate), static_cast<std::size_t>(channels)};
    // The chunk has not been written yet, so on an error it keeps the voice as it came.
    if (m_apm->process_stream(block, block) != 0) return;
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = round_to_int16(planar(i) * int16_full_scale);
}

} // namespace com::zentravox::audio::playback
