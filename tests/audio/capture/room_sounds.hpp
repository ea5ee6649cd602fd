#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "support/audio_signal.hpp"

namespace com::zentravox::audio::room_sounds {

using test::Samples;

constexpr int second = 48000;

/// The sound at this peak level.
inline Samples at_peak(const std::vector<double>& sound, double peak_dbfs) {
    double peak = 0;
    for (const double sample : sound) peak = std::max(peak, std::abs(sample));
    Samples samples(sound.size());
    const double gain = std::pow(10, peak_dbfs / 20) * 32767 / peak;
    std::ranges::transform(sound, samples.begin(),
                           [&](double sample) { return static_cast<std::int16_t>(std::lround(gain * sample)); });
    return samples;
}

/// Noise through a filter of the second order that passes below, or above, this frequency: either side of it, half
/// its power.
class Noise_Filter {
public:
    Noise_Filter(double hertz, bool above) {
        const double w = 2 * std::numbers::pi * hertz / second, alpha = std::sin(w) / std::sqrt(2.0);
        const double cosine = std::cos(w), norm = 1 + alpha;
        const double edge = above ? (1 + cosine) / 2 : (1 - cosine) / 2;
        m_b = {edge / norm, (above ? -2 : 2) * edge / norm, edge / norm};
        m_a = {-2 * cosine / norm, (1 - alpha) / norm};
    }

    double operator()(double x) {
        const double y = m_b[0] * x + m_b[1] * m_x[0] + m_b[2] * m_x[1] - m_a[0] * m_y[0] - m_a[1] * m_y[1];
        m_x = {x, m_x[0]};
        m_y = {y, m_y[0]};
        return y;
    }

private:
    std::array<double, 3> m_b{};
    std::array<double, 2> m_a{}, m_x{}, m_y{};
};

/// A fit of coughing: three coughs a third of a second apart, about every two seconds, each noise from 300 Hz to 2 kHz
/// through filters of the second order, rising within 4 ms and dying away over 60 ms, loudest at this peak level.
inline Samples fit_of_coughing(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    constexpr double attack_seconds = 0.004, decay_seconds = 0.06;
    const auto length = static_cast<std::size_t>((attack_seconds + 6 * decay_seconds) * second);
    std::vector<double> sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames); at += 2 * second * jitter(random)) {
        for (int cough = 0; cough < 3; ++cough) {
            const auto start = static_cast<std::size_t>(at + cough * second / 3.0);
            std::normal_distribution<double> noise(0, 1);
            std::array<Noise_Filter, 4> filters{Noise_Filter(300, true), Noise_Filter(300, true),
                                                Noise_Filter(2000, false), Noise_Filter(2000, false)};
            std::vector<double> band(length);
            for (double& sample : band) {
                sample = noise(random);
                for (Noise_Filter& filter : filters) sample = filter(sample);
            }
            for (std::size_t i = 0; i < length && start + i < frames; ++i) {
                const double t = static_cast<double>(i) / second;
                sound[start + i] += band[i] * std::min(1.0, t / attack_seconds) * std::exp(-t / decay_seconds);
            }
        }
    }
    return at_peak(sound, peak_dbfs);
}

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
    return at_peak(sound, peak_dbfs);
}

/// Keys of a mechanical keyboard, about eight a second: each switch clicks high up, and a few milliseconds later, as
/// far apart as two periods of a voice, the key bottoms out with a lower knock; it clicks again, more softly, as it
/// is let go.
inline Samples typing_that_bottoms_out(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<double> sound(frames);
    const auto knock = [&](double at_seconds, double strength, double ring_hertz, double ring_seconds) {
        const auto at = static_cast<std::size_t>(at_seconds * second);
        for (std::size_t i = 0; at + i < frames && i < second / 25; ++i) {
            const double t = static_cast<double>(i) / second;
            sound[at + i] +=
                strength * (0.5 * (2 * uniform(random) - 1) * std::exp(-t / 0.0006) +
                            0.7 * std::sin(2 * std::numbers::pi * ring_hertz * t) * std::exp(-t / ring_seconds));
        }
    };
    for (double at = 0.04; at < static_cast<double>(frames) / second; at += 0.04 + 0.17 * uniform(random)) {
        const double click = 1800 + 2000 * uniform(random);
        knock(at, 1, click, 0.001 + 0.003 * uniform(random));
        knock(at + 0.003 + 0.013 * uniform(random), 0.6, 250 + 950 * uniform(random), 0.002 + 0.004 * uniform(random));
        knock(at + 0.05 + 0.07 * uniform(random), 0.4, 1.1 * click, 0.001 + 0.002 * uniform(random));
    }
    return at_peak(sound, peak_dbfs);
}

/// A phone that starts to ring with its first beep and rings on, each beep a tone with its odd harmonics up to 6 kHz,
/// at this level: the `tune` holds each beep's tone in Hz, or 0 for a pause, and how long it lasts in seconds.
inline Samples beeping_phone(std::size_t frames, double dbfs, unsigned seed,
                             const std::vector<std::pair<double, double>>& tune) {
    std::mt19937 random(seed);
    double phase = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    std::vector<double> sound;
    while (sound.size() < frames) {
        for (const auto& [hertz, seconds] : tune) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * second); ++i) {
                phase = std::fmod(phase + 2 * std::numbers::pi * hertz / second, 2 * std::numbers::pi);
                double sample = 0;
                for (int h = 1; hertz > 0 && hertz * h < 6000; h += 2) sample += std::sin(h * phase) / h;
                sound.push_back(sample);
            }
        }
    }
    sound.resize(frames);
    double energy = 0;
    for (const double sample : sound) energy += sample * sample;
    const double gain = 32768 * std::pow(10, dbfs / 20) / std::sqrt(energy / static_cast<double>(frames));
    Samples samples(frames);
    std::ranges::transform(sound, samples.begin(), [&](double sample) {
        return static_cast<std::int16_t>(std::clamp(std::round(gain * sample), -32768.0, 32767.0));
    });
    return samples;
}

/// A drum machine at 120 beats a minute. On beats one and three its kick, a blow gliding from 150 Hz down to 50 Hz
/// within 30 ms, is struck again every 10 ms for half a second, so that it buzzes at 100 Hz at one level; on two and
/// four its snare, a burst of noise over a 190 Hz head; a closed hi-hat, a tick of noise high up, on every eighth.
inline std::vector<double> drum_machine(std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::vector<double> sound(frames);
    const auto add = [&](std::size_t at, double seconds, const auto& sample) {
        const auto length = static_cast<std::size_t>(seconds * second);
        for (std::size_t i = 0; i < length && at + i < frames; ++i)
            sound[at + i] += sample(static_cast<double>(i) / second);
    };
    constexpr std::size_t eighth = second / 4;
    for (std::size_t at = second / 20, count = 0; at < frames; at += eighth, ++count) {
        double before = 0, last = 0;
        add(at, 0.05, [&](double t) {
            const double now = noise(random), tick = (now - 2 * last + before) / 4;
            before = std::exchange(last, now);
            return 1.5 * tick * std::exp(-t / 0.01);
        });
        if (count % 4 == 0) {
            for (std::size_t blow = 0; blow < 50; ++blow) {
                double phase = 0;
                add(at + blow * second / 100, 0.5, [&](double t) {
                    phase += 2 * std::numbers::pi * (50 + 100 * std::exp(-t / 0.03)) / second;
                    return std::exp(-t / 0.12) * std::sin(phase) +
                           (t < 0.02 ? 0.25 * noise(random) * std::exp(-t / 0.002) : 0);
                });
            }
        }
        if (count % 4 == 2) {
            add(at, 0.25, [&](double t) {
                return 0.5 * noise(random) * std::exp(-t / 0.06) +
                       0.6 * std::sin(2 * std::numbers::pi * 190 * t) * std::exp(-t / 0.04);
            });
        }
    }
    return sound;
}

/// A band: the drum machine, a plucked bass walking A1 D2 E2 C2 half a second a note, with eight harmonics, and a
/// chord of A minor (A3 C4 E4, five harmonics each) held throughout, at this peak level.
inline Samples band_playing(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::vector<double> sound = drum_machine(frames, seed);
    constexpr std::array bass{55.0, 73.4, 82.4, 65.4};
    for (std::size_t at = second / 20, note = 0; at < frames; at += second / 2, ++note) {
        for (int h = 1; h <= 8; ++h) {
            const double hertz = bass[note % bass.size()] * h, start = phase(random);
            for (std::size_t i = 0; i < second / 2 && at + i < frames; ++i) {
                const double t = static_cast<double>(i) / second;
                sound[at + i] +=
                    0.5 / h * std::exp(-t * std::sqrt(h) / 0.4) * std::sin(2 * std::numbers::pi * hertz * t + start);
            }
        }
    }
    for (const double root : {220.0, 261.6, 329.6}) {
        for (int h = 1; h <= 5; ++h) {
            const double start = phase(random);
            for (std::size_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(i) / second;
                sound[i] += 0.12 / h * std::min(1.0, t / 0.1) * std::sin(2 * std::numbers::pi * root * h * t + start);
            }
        }
    }
    return at_peak(sound, peak_dbfs);
}

/// The sound scaled so that its loudest 100 ms, in steps of 50 ms, have this level.
inline Samples loudest_at(const std::vector<double>& sound, double dbfs) {
    constexpr std::size_t window = second / 10;
    double loudest = 1e-12;
    for (std::size_t at = 0; at + window <= sound.size(); at += window / 2) {
        double energy = 0;
        for (std::size_t i = at; i < at + window; ++i) energy += sound[i] * sound[i];
        loudest = std::max(loudest, std::sqrt(energy / window));
    }
    const double gain = std::pow(10, dbfs / 20) * 32767 / loudest;
    Samples samples(sound.size());
    std::ranges::transform(sound, samples.begin(), [&](double sample) {
        return static_cast<std::int16_t>(std::clamp(std::lround(gain * sample), -32768L, 32767L));
    });
    return samples;
}

/// A kettle on the boil: 150 bubbles a second, at random, each bursting in a chirp that starts between 400 Hz and 2.5
/// kHz, rises and dies within 3 to 8 ms, over the water's rumble, noise from 100 Hz to 1 kHz, its loudest 100 ms at
/// this level.
inline Samples kettle_boiling(std::size_t frames, double dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> noise(0, 1);
    std::array<Noise_Filter, 4> filters{Noise_Filter(100, true), Noise_Filter(100, true), Noise_Filter(1000, false),
                                        Noise_Filter(1000, false)};
    std::vector<double> sound(frames);
    for (double& sample : sound) {
        sample = noise(random);
        for (Noise_Filter& filter : filters) sample = filter(sample);
        sample *= 0.3;
    }
    for (double at = 0; at < static_cast<double>(frames); at += -std::log(1 - 0.999 * uniform(random)) * second / 150) {
        const auto start = static_cast<std::size_t>(at);
        const double hertz = 400 * std::pow(2500.0 / 400, uniform(random)), tau = 0.003 + 0.005 * uniform(random);
        const double strength = 0.2 + 0.8 * uniform(random);
        double phase = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(6 * tau * second) && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            phase += 2 * std::numbers::pi * hertz * (1 + 20 * t) / second;
            sound[start + i] += strength * std::exp(-t / tau) * std::sin(phase);
        }
    }
    return loudest_at(sound, dbfs);
}

/// A motor's speed: its own, by how much of it and how many times a second it swings around it, and whether it also
/// drifts at random, by about a tenth of the swing over half a second, as a motor under a changing load does.
struct Motor_Speed {
    double hertz = 100;
    double wander = 0;
    double wanders_a_second = 0;
    bool drifts = false;
};

/// The partials of a machine, whose sum stays within 3 either side of 0, at this level over pink noise this many
/// decibels below, as the rush of air that drives or cools it.
inline Samples over_a_rush_of_air(const std::vector<double>& partials, double dbfs, double air_db_below,
                                  unsigned seed) {
    Samples tone(partials.size());
    std::ranges::transform(partials, tone.begin(),
                           [](double sample) { return static_cast<std::int16_t>(std::round(10000 * sample)); });
    tone = test::at_level(tone, dbfs);
    const Samples air = test::pink_noise(partials.size(), dbfs - air_db_below, seed);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(std::clamp(tone[i] + air[i], -32768, 32767));
    return tone;
}

/// A motor under load, as a drill's, a blender's or a vacuum cleaner's nozzle pressed to the floor: eight harmonics of
/// its speed, each weaker by 1/h, over the rush of its air 10 dB below.
inline Samples wandering_motor(std::size_t frames, double dbfs, unsigned seed, const Motor_Speed& speed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase_of(0, 2 * std::numbers::pi);
    std::normal_distribution<double> noise(0, 1);
    constexpr int harmonics = 8;
    double phase = phase_of(random), drift = 0;
    const double wander_phase = phase_of(random);
    std::vector<double> sound(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / second;
        if (speed.drifts) drift = 0.99995 * drift + 0.001 * noise(random);
        phase += 2 * std::numbers::pi * speed.hertz *
                 (1 + speed.wander * std::sin(2 * std::numbers::pi * speed.wanders_a_second * t + wander_phase) +
                  speed.wander * drift) /
                 second;
        for (int h = 1; h <= harmonics; ++h) sound[i] += std::sin(h * phase) / h;
    }
    return over_a_rush_of_air(sound, dbfs, 10, seed);
}

/// A siren: five harmonics, or as many as reach this far, each weaker by 1/h, of a pitch that follows `hertz_at`
/// (seconds in, hertz out), over a rush of air 26 dB below.
inline Samples siren(std::size_t frames, double dbfs, unsigned seed, const std::function<double(double)>& hertz_at,
                     int harmonics = 5) {
    std::mt19937 random(seed);
    double phase = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    std::vector<double> sound(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        phase += 2 * std::numbers::pi * hertz_at(static_cast<double>(i) / second) / second;
        for (int h = 1; h <= harmonics; ++h) sound[i] += std::sin(h * phase) / h;
    }
    return over_a_rush_of_air(sound, dbfs, 26, seed);
}

/// A police car's wail: its pitch swings between 500 and 1,300 Hz and back every 3 s, slowing as it turns.
inline Samples wailing_siren(std::size_t frames, double dbfs, unsigned seed, int harmonics = 5) {
    return siren(
        frames, dbfs, seed, [](double t) { return 900 + 400 * std::sin(2 * std::numbers::pi * t / 3); }, harmonics);
}

} // namespace com::zentravox::audio::room_sounds
