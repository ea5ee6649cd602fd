#include "audio/dsp/high_pass.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace com::zentravox::audio {
namespace {

/// In digital silence the filter's output is taken for nothing this far below the quietest sound, before it becomes a
/// denormal number, which would slow all that reads it.
constexpr float no_output = 1e-20F;

/// The filter, which hands each sample of the block to `also` as it goes.
template <class Also>
float filter(std::span<const float> block, double hertz, std::size_t rate, std::array<float, 4>& state,
             std::span<float> filtered, Also also) {
    const double w = 2 * std::numbers::pi * hertz / static_cast<double>(rate);
    const double alpha = std::sin(w) / std::numbers::sqrt2, a0 = 1 + alpha;
    const auto b0 = static_cast<float>((1 + std::cos(w)) / 2 / a0), b1 = -2 * b0;
    const auto a1 = static_cast<float>(-2 * std::cos(w) / a0), a2 = static_cast<float>((1 - alpha) / a0);
    // The filter runs on copies of its state: written through the reference, the state would go out to memory and
    // back with every sample, as the block being filtered could overlap it.
    auto [x1, x2, y1, y2] = state;
    double power = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        const float sample = block[i];
        also(sample);
        const float out = b0 * (sample + x2) + b1 * x1 - a1 * y1 - a2 * y2;
        x2 = std::exchange(x1, sample);
        y2 = std::exchange(y1, out);
        power += out * out;
        if (!filtered.empty()) filtered[i] = out;
    }
    // Within a block it falls too little in silence to become a denormal number.
    if (std::abs(y1) < no_output && std::abs(y2) < no_output) y1 = y2 = 0;
    state = {x1, x2, y1, y2};
    return static_cast<float>(power / static_cast<double>(block.size()));
}

} // namespace

float high_pass(std::span<const float> block, double hertz, std::size_t rate, std::array<float, 4>& state,
                std::span<float> filtered) {
    return filter(block, hertz, rate, state, filtered, [](float) {});
}

Sums_And_High_Pass sums_and_high_pass(std::span<const float> block, double hertz, std::size_t rate,
                                      std::array<float, 4>& state) {
    double squares = 0, samples = 0;
    const float above = filter(block, hertz, rate, state, {}, [&](float sample) {
        squares += sample * sample;
        samples += sample;
    });
    return {squares, samples, above};
}

} // namespace com::zentravox::audio
