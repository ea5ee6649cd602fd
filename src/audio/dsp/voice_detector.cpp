#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <utility>

#include <common_audio/resampler/push_sinc_resampler.h>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio {
namespace {

/// Voices are pitched between 60 and 400 Hz.
constexpr std::size_t shortest_period = Voice_Detector::analysis_rate / 400;

/// Below -80 dBFS nothing counts as voice; the 16-bit scale's own noise lies 20 dB lower still.
constexpr double quietest_power = 32768.0 * 32768.0 * 1e-8;

/// Correlations of the whitened sound over 30 ms. Noise stays below 0.3 at nearly every period; a voice's pulses reach
/// 0.5 to 0.95, less in noise. Midway, at 0.42, a block is as likely voice as not.
constexpr float unvoiced_correlation = 0.27F;
constexpr float certain_correlation = 0.57F;

/// A correlation this high within half the shortest period belongs to a single sine, a tone or a narrow band: pulses
/// decorrelate within a few samples.
/// A voice's period moves little from one block to the next, while the chance peaks of noise land anywhere. A peak
/// within a sixteenth of the period of a voiced block counts 0.12 more, so that a short vowel in noise stays voice as
/// long as it lasts; it takes a peak of 0.44 to begin such a run, a little more than voice alone.
constexpr float continued_bonus = 0.12F;
constexpr std::size_t continued_share = 16;
constexpr float voiced_correlation = 0.42F;
constexpr float first_voiced_correlation = 0.44F;

constexpr float single_sine_correlation = 0.6F;

/// The envelope is smoothed over 60 Hz, and taken to lie 40 dB above the noise at most, so that a narrow peak does not
/// make the whitening filter ring.
constexpr double smoothing_hertz = 60;
constexpr double white_noise_share = 1.0001;

template <std::size_t N>
std::array<double, N> hann_window() {
    std::array<double, N> window{};
    for (std::size_t i = 0; i < N; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / N);
    return window;
}

/// How alike the last `compared` samples are to those `lag` before them, in shape and in strength: 1 when they repeat
/// them. Where a sound starts after silence it is measured against little, and so does not seem to repeat.
template <std::size_t N>
float correlation(const std::array<float, N>& residual, std::size_t compared, std::size_t lag) {
    const float* const now = residual.data() + N - compared;
    const float* const then = now - lag;
    double product = 0, now_energy = 0, then_energy = 0;
    for (std::size_t i = 0; i < compared; ++i) {
        product += now[i] * then[i];
        now_energy += now[i] * now[i];
        then_energy += then[i] * then[i];
    }
    const double energy = now_energy + then_energy;
    return energy > 0 ? static_cast<float>(2 * product / energy) : 0.0F;
}

} // namespace

Voice_Detector::Voice_Detector() = default;

Voice_Detector::~Voice_Detector() = default;

float Voice_Detector::analyze(std::span<const float> block) {
    // At a rate like 22050 Hz a block is a little shorter than 10 ms, and is taken for 10 ms at a slightly lower rate.
    if (!is_processable_rate(static_cast<std::uint32_t>(block.size() * blocks_per_second))) return 0;
    if (block.size() != m_frames) {
        m_frames = block.size();
        m_resampler = std::make_unique<webrtc::PushSincResampler>(m_frames, analysis_frames);
    }
    std::shift_left(m_sound.begin(), m_sound.end(), analysis_frames);
    m_resampler->Resample(block.data(), block.size(), m_sound.data() + m_sound.size() - analysis_frames,
                          analysis_frames);
    whiten();
    const float strength = periodicity();
    return std::clamp((strength - unvoiced_correlation) / (certain_correlation - unvoiced_correlation), 0.0F, 1.0F);
}

void Voice_Detector::whiten() {
    static const auto hann = hann_window<window>();
    const auto latest = std::span(m_sound).last<window>();
    std::array<double, window> windowed{};
    for (std::size_t i = 0; i < window; ++i) windowed[i] = hann[i] * latest[i];
    std::array<double, order + 1> autocorrelation{};
    for (std::size_t lag = 0; lag <= order; ++lag) {
        const double smoothing = smoothing_hertz * 2 * std::numbers::pi * lag / analysis_rate;
        autocorrelation[lag] = std::exp(-0.5 * smoothing * smoothing) *
                               std::inner_product(windowed.begin() + lag, windowed.end(), windowed.begin(), 0.0);
    }
    autocorrelation[0] *= white_noise_share;

    // Levinson-Durbin: the predictor whose error is the sound without its envelope.
    std::array<double, order + 1> predictor{1};
    double error = autocorrelation[0];
    for (std::size_t i = 1; i <= order && error > 0; ++i) {
        double sum = autocorrelation[i];
        for (std::size_t j = 1; j < i; ++j) sum += predictor[j] * autocorrelation[i - j];
        const double reflection = -sum / error;
        const auto previous = predictor;
        for (std::size_t j = 1; j < i; ++j) predictor[j] = previous[j] + reflection * previous[i - j];
        predictor[i] = reflection;
        error *= 1 - reflection * reflection;
    }

    // All that the periods are compared over goes through the same predictor, so that a change of the envelope
    // between blocks leaves no seam.
    for (std::size_t i = 0; i < m_residual.size(); ++i) {
        double sum = 0;
        for (std::size_t k = 0; k <= order; ++k) sum += predictor[k] * m_sound[order + i - k];
        m_residual[i] = static_cast<float>(sum);
    }
}

float Voice_Detector::periodicity() {
    const auto latest = std::span(m_sound).last<window>();
    const double power = std::inner_product(latest.begin(), latest.end(), latest.begin(), 0.0) / window;
    if (power < quietest_power) {
        m_voiced_period = 0;
        return 0;
    }
    for (std::size_t lag = 1; lag <= shortest_period / 2; ++lag) {
        if (std::abs(correlation(m_residual, compared, lag)) >= single_sine_correlation) {
            m_voiced_period = 0;
            return 0;
        }
    }
    std::array<float, longest_period + 2> correlations{};
    for (std::size_t lag = shortest_period - 1; lag <= longest_period + 1; ++lag) {
        correlations[lag] = correlation(m_residual, compared, lag);
    }
    const auto top = [&](std::size_t from, std::size_t to) {
        const auto peak = std::max_element(correlations.begin() + from, correlations.begin() + to + 1);
        // A period is rarely a whole number of samples: the parabola through the peak and its neighbours tops it.
        const float before = peak[-1], at = peak[0], after = peak[1];
        const float curvature = before - 2 * at + after;
        const float height = curvature >= 0 ? at : at - (before - after) * (before - after) / (8 * curvature);
        return std::pair{height, static_cast<std::size_t>(peak - correlations.begin())};
    };
    const auto [height, lag] = top(shortest_period, longest_period);
    if (m_voiced_period != 0) {
        const std::size_t reach = m_voiced_period / continued_share + 1;
        const auto [near, near_lag] =
            top(std::max(shortest_period, m_voiced_period - reach), std::min(longest_period, m_voiced_period + reach));
        if (near + continued_bonus >= height) {
            const float continued = near + continued_bonus;
            m_voiced_period = continued >= voiced_correlation ? near_lag : 0;
            return continued;
        }
    }
    m_voiced_period = height >= first_voiced_correlation ? lag : 0;
    return height;
}

} // namespace com::zentravox::audio
