/*
 * Scales 10 ms at the start or end of a period by a table of fixed-point factors. Both directions
 * share one loop and one table: the ending walks the period backwards, so its very last sample
 * gets the smallest factor. The table is laid out for 48 kHz, and lower rates read it in larger
 * steps.
 */
#include "audio/common/fades.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <ranges>

namespace com::zentravox::audio {
namespace {

constexpr int window_length = 480;
constexpr int window_rate = 48000;
constexpr int fraction_bits = 15;
constexpr int unity = 1 << fraction_bits;

const std::array<int, window_length>& window() {
    static const auto values = [] {
        std::array<int, window_length> rising{};
        for (int i = 0; i < window_length; ++i) {
            const double sine = std::sin(std::numbers::pi * (i + 1) / (2 * window_length));
            rising[i] = static_cast<int>(std::lround((unity - 1) * sine * sine));
        }
        // 32768 shifted back by 15 bits leaves a sample exactly as it was, which 32767 would not.
        rising.back() = unity;
        return rising;
    }();
    return values;
}

/// Fades in along the direction in which the samples are given.
void fade_in(std::ranges::range auto&& samples, const Codec_Format& format) {
    const auto& factors = window();
    // At 8000 Hz the step is 6, so 80 frames use the factors 0, 6, 12 and so on. The period must
    // hold at least that many.
    const int step = window_rate / format.sample_rate;
    auto sample = samples.begin();
    for (int i = 0; i < window_length; i += step) {
        for (int channel = 0; channel < format.channels; ++channel, ++sample) {
            *sample = static_cast<std::int16_t>(*sample * factors[i] >> fraction_bits);
        }
    }
}

} // namespace

void crossFadeBegin(std::span<std::int16_t> period, const Codec_Format& format) {
    fade_in(period, format);
}

void crossFadeEnd(std::span<std::int16_t> period, const Codec_Format& format) {
    fade_in(period | std::views::reverse, format);
}

} // namespace com::zentravox::audio
