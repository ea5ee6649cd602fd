/*
 * Measures the loudness of a block as the mean power of its spectrum between two voice
 * frequencies, and converts such powers to decibels and back. A block is mixed down to mono, run
 * through the analyser, and its spectrum averaged over the bins that were chosen when the analyser
 * was set up.
 */
#include "audio/capture/level_meter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio::capture {
namespace {

constexpr std::size_t lowest_voice_hertz = 300;
constexpr std::size_t highest_voice_hertz = 2000;

/// From the library's spectrum to our powers, and the power of 0 dB.
constexpr float power_scale = 10000.0F / (1 << 30);
constexpr double reference_power = 0.0095;

constexpr float idle_agc_level = 16000;

} // namespace

// A power of 0.0095 gives 0 dB and 0.095 gives 10 dB. Zero is caught first, as its logarithm would
// be minus infinity.
float power_to_decibels(float power) {
    if (power <= 0) return std::numeric_limits<float>::lowest();
    return static_cast<float>(10 * std::log10(power / reference_power));
}

float decibels_to_power(float decibels) {
    return static_cast<float>(std::pow(10.0, decibels / 10.0) * reference_power);
}

float VAD::get_power_of_last_period(const Voice_Block& block) {
    initialize_pre_process(processing_frames);
    // Without a spectrum there are no bins to read, and the block counts as silent.
    if (m_spectrum.empty()) return 0;
    load_as_mono(block);
    m_analyser.run(m_samples);
    m_analyser.read_power_spectrum(m_spectrum);

    float sum = 0;
    for (std::size_t bin = m_first_bin; bin <= m_last_bin; ++bin) sum += static_cast<float>(m_spectrum[bin]);
    return sum / static_cast<float>(m_last_bin - m_first_bin + 1) * power_scale;
}

void VAD::initialize_pre_process(std::size_t frames) {
    using namespace speex_request;
    if (!m_analyser.initialize(static_cast<int>(frames), processing_rate)) return;

    m_spectrum.assign(static_cast<std::size_t>(m_analyser.get(get_psd_size)), 0);
    // The spectrum spans 0 Hz to half the processing rate. With 480 bins up to 24000 Hz, each is
    // 50 Hz wide, so 300 Hz is bin 6 and 2000 Hz bin 40; both ends count, which makes 35 bins.
    const auto bin_of = [&](std::size_t hertz) { return hertz * m_spectrum.size() / (processing_rate / 2); };
    m_first_bin = bin_of(lowest_voice_hertz);
    m_last_bin = bin_of(highest_voice_hertz);

    m_analyser.set(set_denoise, 0);
    m_analyser.set(set_agc, 0);
    m_analyser.set(set_agc_level, idle_agc_level);
    m_analyser.set(set_agc_increment, 0);
    m_analyser.set(set_agc_decrement, 0);
    m_analyser.set(set_dereverb, 0);
}

void VAD::load_as_mono(const Voice_Block& block) {
    const auto samples = block.samples();
    const std::size_t channels = block.channels();
    if (channels < 2) {
        m_samples.assign(samples.begin(), samples.end());
        return;
    }
    m_samples.resize(processing_frames);
    for (std::size_t i = 0; i < processing_frames; ++i) {
        double sum = 0;
        for (std::size_t channel = 0; channel < channels; ++channel) sum += samples[i * channels + channel];
        // Floor rounds down on both sides of zero: -1 and 0 average to -1, while a plain cast
        // would give 0.
        m_samples[i] = static_cast<std::int16_t>(std::floor(sum / static_cast<double>(channels)));
    }
}

} // namespace com::zentravox::audio::capture
