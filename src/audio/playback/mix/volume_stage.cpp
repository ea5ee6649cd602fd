/*
 * Scales a block by a volume factor, held as a current value, a target and a slope. While the
 * slope is not 0, each block moves the current value a step towards the target; after that the
 * target is applied in fixed point, with shortcuts for 0 and 1.
 */
#include "audio/playback/mix/volume_stage.hpp"

#include <algorithm>
#include <cmath>

#include "audio/format/samples.hpp"

namespace com::zentravox::audio::playback {
namespace {

constexpr float max_factor = 32;
constexpr float ms_per_second = 1000;
// With 9 bits a factor of 0.5 becomes 256, and 1000 * 256 >> 9 gives 500. The largest product,
// 32768 * 32 * 512, is 2^29 and fits 32 bits.
constexpr int fraction_bits = 9;

} // namespace

void Volume::set_volume(float factor, bool immediate) {
    factor = std::clamp(factor, -max_factor, max_factor);
    // std::clamp hands NaN back, so it has to be caught before it reaches the state.
    if (factor == m_target || std::isnan(factor)) return;
    m_target = factor;
    if (immediate || m_ramp_ms == 0) m_current = factor;
    // From 1 to 0 in 500 ms the slope is -2 a second, so a block of 10 ms takes off 0.02.
    m_slope = m_current == factor ? 0 : (factor - m_current) * ms_per_second / static_cast<float>(m_ramp_ms);
}

void Volume::process(Sound_Block& block) {
    if (block.samples.empty()) return;
    if (m_slope != 0) {
        process_ramp(block);
    } else if (m_target == 0) {
        std::ranges::fill(block.samples, 0);
    } else if (m_target != 1) {
        adjust::adjust_volume_x(block, m_target);
    }
}

void Volume::process_ramp(Sound_Block& block) {
    const auto frames = static_cast<float>(block.frames());
    const float step = m_slope * (frames / static_cast<float>(m_sample_rate));
    const bool arrives = std::abs(m_target - m_current) < std::abs(step);
    const float end = arrives ? m_target : m_current + step;
    adjust::adjust_volume_sliding_x(block, m_current, (end - m_current) / frames);
    m_current = end;
    if (arrives) m_slope = 0;
}

void adjust::adjust_volume_x(Sound_Block& block, float factor) {
    const auto multiplier = static_cast<std::int32_t>(std::lround(factor * (1 << fraction_bits)));
    const std::span samples = block.samples;
    for_each_filled_sample(
        block, [=](std::size_t i) { samples[i] = saturate_sample(samples[i] * multiplier >> fraction_bits); });
}

void adjust::adjust_volume_sliding_x(Sound_Block& block, float start, float increment_per_frame) {
    const int channels = block.channels();
    for (int channel = 0; channel < channels; ++channel) {
        if (!block.is_filled(channel)) continue;
        // Starts over for each channel, so that all samples of a frame get the same factor.
        float factor = start;
        for (std::size_t i = channel; i < block.samples.size(); i += channels, factor += increment_per_frame) {
            block.samples[i] = saturate_sample(std::round(factor * block.samples[i]));
        }
    }
}

} // namespace com::zentravox::audio::playback
