#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "support/audio_signal.hpp"

namespace com::zentravox::audio::room_sounds {

using test::Samples;

constexpr int second = 48000;

/// Keys pressed and let go, eight a second: each a click of noise, a ring high up and a thud below, all dying within
/// a few milliseconds, loudest at this peak level.
inline Samples typing(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<double> sound(frames);
    const auto strike = [&](std::size_t at, double strength) {
        const double ring = 2000 + 3000 * uniform(random), thud = 150 + 250 * uniform(random);
        for (std::size_t i = 0; at + i < frames && i < second / 20; ++i) {
            const double t = static_cast<double>(i) / second;
            sound[at + i] += strength * ((2 * uniform(random) - 1) * std::exp(-t / 0.002) +
                                         0.6 * std::sin(2 * std::numbers::pi * ring * t) * std::exp(-t / 0.004) +
                                         0.5 * std::sin(2 * std::numbers::pi * thud * t) * std::exp(-t / 0.008));
        }
    };
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += second / 8 * (0.7 + 0.6 * uniform(random))) {
        strike(static_cast<std::size_t>(at), 0.6 + 0.4 * uniform(random));
        strike(static_cast<std::size_t>(at + second * (0.04 + 0.04 * uniform(random))), 0.3 + 0.3 * uniform(random));
    }
    double peak = 0;
    for (const double sample : sound) peak = std::max(peak, std::abs(sample));
    Samples samples(frames);
    const double gain = std::pow(10, peak_dbfs / 20) * 32767 / peak;
    std::ranges::transform(sound, samples.begin(),
                           [&](double sample) { return static_cast<std::int16_t>(std::lround(gain * sample)); });
    return samples;
}

} // namespace com::zentravox::audio::room_sounds
