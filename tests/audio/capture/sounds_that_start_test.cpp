#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "audio/capture/room_sounds.hpp"
#include "audio/capture/talk_changes.hpp"

namespace com::zentravox::audio {
namespace {

using namespace talk_changes;
using room_sounds::Noise_Filter;

/// A quiet room as a microphone hears it: its own hiss, white, at -70 dBFS.
Samples quiet_room(std::size_t frames, unsigned seed) {
    return test::at_level(test::white_noise(frames, 1000, seed), -70);
}

/// A room that rumbles, as a microphone hears it: brown noise at -55 dBFS, heaving far below a voice's band.
Samples rumbling_room(std::size_t frames, unsigned seed) {
    return test::brown_noise(frames, -55, seed);
}

using Sound = std::vector<double>;

/// Sound on the 16-bit scale, saturated.
Samples to_samples(const Sound& sound) {
    Samples samples(sound.size());
    std::ranges::transform(sound, samples.begin(), [](double sample) {
        return static_cast<std::int16_t>(std::clamp(std::round(sample), -32768.0, 32767.0));
    });
    return samples;
}

double amplitude_of(double dbfs) {
    return 32768 * std::pow(10, dbfs / 20);
}

/// A hand clap: a few milliseconds of broadband noise, loudest at this peak level, and, in a room, its diffuse tail
/// dying away over half a second.
void add_clap(Sound& sound, std::size_t at, double peak_dbfs, bool room, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 1);
    const double peak = amplitude_of(peak_dbfs) / 3;
    const std::size_t length = room ? second / 2 : second / 20;
    for (std::size_t i = 0; i < length && at + i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / second;
        const double direct = std::exp(-t / 0.006);
        const double tail = room ? 0.25 * (1 - std::exp(-t / 0.004)) * std::exp(-t / 0.07) : 0;
        sound[at + i] += peak * (direct + tail) * noise(random);
    }
}

/// A knuckle on a door: a click and the wood's hollow boom, dying within some 20 ms.
void add_knock(Sound& sound, std::size_t at, double peak_dbfs, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> uniform(0, 1);
    const double peak = amplitude_of(peak_dbfs), boom = 120 + 100 * uniform(random), wood = 600 + 400 * uniform(random);
    for (std::size_t i = 0; i < second / 10 && at + i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / second;
        sound[at + i] += peak * (0.3 * noise(random) * std::exp(-t / 0.001) +
                                 0.7 * std::sin(2 * std::numbers::pi * boom * t) * std::exp(-t / 0.012) +
                                 0.3 * std::sin(2 * std::numbers::pi * wood * t) * std::exp(-t / 0.005));
    }
}

/// What a hammer, a heel or a knuckle strikes rings as it is struck: a burst of noise, then a tone dying away steadily
/// from that moment on.
struct Blows {
    double per_second, ring_hertz, ring_seconds, peak_dbfs;
};

/// Blows at this rate, a little uneven, as one hand hammers or one person walks.
Samples ringing_blows(const Blows& blows, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const double peak = amplitude_of(blows.peak_dbfs);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += second / blows.per_second * jitter(random)) {
        const auto start = static_cast<std::size_t>(at);
        for (std::size_t i = 0; i < second / 4 && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            sound[start + i] += peak * std::exp(-t / blows.ring_seconds) *
                                (0.6 * std::sin(2 * std::numbers::pi * blows.ring_hertz * t) +
                                 0.4 * noise(random) * std::exp(-t / 0.002));
        }
    }
    return to_samples(sound);
}

/// A drum struck at this rate: a click, then a tone that glides from its first pitch down to its last and dies away
/// slowly, as a kick drum's or a tom's, with the overtone of a drum's head, 1.68 times as high, at this share of it.
struct Drum {
    double per_second, first_hertz, last_hertz, ring_seconds, peak_dbfs, overtone_share = 0;
};

Samples drumming(const Drum& drum, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    const double peak = amplitude_of(drum.peak_dbfs);
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += static_cast<std::size_t>(second / drum.per_second)) {
        double phase = 0;
        for (std::size_t i = 0; i < second / 2 && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            phase += 2 * std::numbers::pi *
                     (drum.last_hertz + (drum.first_hertz - drum.last_hertz) * std::exp(-t / 0.03)) / second;
            sound[at + i] +=
                peak * (std::exp(-t / drum.ring_seconds) * std::sin(phase) +
                        drum.overtone_share * std::exp(-t / (0.6 * drum.ring_seconds)) * std::sin(1.68 * phase) +
                        (t < 0.02 ? 0.25 * noise(random) * std::exp(-t / 0.002) : 0.0));
        }
    }
    return to_samples(sound);
}

/// A string struck or plucked at this rate, as a piano's or a guitar's note: a faint knock, then its partials, each a
/// little sharper than a whole multiple of the first, as a stiff string's are, dying away the faster the higher.
struct String_Note {
    double per_second, hertz, first_decay_seconds, peak_dbfs;
};

Samples string_notes(const String_Note& note, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    const double peak = amplitude_of(note.peak_dbfs);
    Sound sound(frames);
    const auto length = static_cast<std::size_t>(second / note.per_second);
    for (std::size_t at = second / 20; at < frames; at += length) {
        for (std::size_t i = 0; i < length && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            double sample = t < 0.01 ? 0.1 * noise(random) * std::exp(-t / 0.001) : 0.0;
            for (int h = 1; h <= 10 && h * note.hertz < 8000; ++h) {
                const double hertz = h * note.hertz * (1 + 0.0004 * h * h);
                sample += std::exp(-t * std::sqrt(h) / note.first_decay_seconds) *
                          std::sin(2 * std::numbers::pi * hertz * t) / h;
            }
            sound[at + i] += peak * sample / 2;
        }
    }
    return to_samples(sound);
}

/// A kettledrum struck once a second, a little unevenly: the mallet's thud, then its head's partials at its note and
/// above, which die away within a second or so, so the next blow rises out of the last one's ring. The low partials
/// beat, so its 10 ms ripple and its loudest comes a few blocks after the blow. Its lowest partial rings for this long.
Samples timpani(double peak_dbfs, std::size_t frames, unsigned seed, double prime_hertz = 100,
                double prime_decay_seconds = 0.8) {
    struct Partial {
        double ratio, share, decay_seconds;
    };
    const std::array partials{Partial{1, 1, prime_decay_seconds}, Partial{1.5, 0.7, 0.6}, Partial{1.99, 0.5, 0.5},
                              Partial{2.44, 0.3, 0.4}, Partial{2.89, 0.2, 0.3}};
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> jitter(0.95, 1.05), phase(0, 2 * std::numbers::pi);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames); at += second * jitter(random)) {
        const auto start = static_cast<std::size_t>(at);
        std::array<double, partials.size()> phases{};
        for (double& each : phases) each = phase(random);
        for (std::size_t i = 0; start + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            double sample = t < 0.01 ? 0.4 * noise(random) * std::exp(-t / 0.002) : 0.0;
            for (std::size_t k = 0; k < partials.size(); ++k) {
                sample += partials[k].share * std::exp(-t / partials[k].decay_seconds) *
                          std::sin(2 * std::numbers::pi * prime_hertz * partials[k].ratio * t + phases[k]);
            }
            sound[start + i] += sample * std::min(1.0, t / 0.002);
        }
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A snare drum as it is struck: its snares or its skin sound a burst of noise, and its head rings with a tone, both
/// dying away from the blow.
struct Snare_Drum {
    double per_second, noise_dbfs, noise_seconds, ring_hertz, ring_dbfs, ring_seconds;
};

/// Hits at this rate, a little uneven, as a drummer keeps time.
Samples snare_hits(const Snare_Drum& drum, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const double noise_peak = amplitude_of(drum.noise_dbfs), ring_peak = amplitude_of(drum.ring_dbfs);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames); at += second / drum.per_second * jitter(random)) {
        const auto start = static_cast<std::size_t>(at);
        for (std::size_t i = 0; i < second / 2 && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            sound[start + i] +=
                noise_peak * std::exp(-t / drum.noise_seconds) * noise(random) +
                ring_peak * std::exp(-t / drum.ring_seconds) * std::sin(2 * std::numbers::pi * drum.ring_hertz * t);
        }
    }
    return to_samples(sound);
}

/// A washing machine's drum, thumping at each turn over the rumble of its motor 16-19 dB below.
Samples washing_machine(std::size_t frames, unsigned seed) {
    const Samples rumble = test::band_noise(frames, 40, 600, second, -32, seed);
    Sound sound(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double turn = std::fmod(static_cast<double>(i) / second, 0.9);
        sound[i] = amplitude_of(-12) * std::exp(-turn / 0.08) * std::sin(2 * std::numbers::pi * 55 * turn) +
                   static_cast<double>(rumble[i]);
    }
    return to_samples(sound);
}

/// Claps at this rate, a little uneven, as one person claps along.
Samples claps(std::size_t frames, double per_second, bool room, unsigned seed, double peak_dbfs = -6) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    Sound sound(frames);
    for (double at = 0; at < static_cast<double>(frames); at += second / per_second * jitter(random)) {
        add_clap(sound, static_cast<std::size_t>(at), peak_dbfs, room, random);
    }
    return to_samples(sound);
}

/// Three knocks, then a pause, again and again.
Samples knocking(std::size_t frames, unsigned seed, double peak_dbfs = -10) {
    std::mt19937 random(seed);
    Sound sound(frames);
    for (std::size_t at = 0; at < frames; at += 3 * second / 2) {
        for (std::size_t knock = 0; knock < 3; ++knock) add_knock(sound, at + knock * second / 5, peak_dbfs, random);
    }
    return to_samples(sound);
}

/// Pink noise whose level swells and ebbs three times a second, as a fan that wobbles.
Samples swelling_pink_noise(std::size_t frames, double dbfs, unsigned seed) {
    Samples sound = test::pink_noise(frames, dbfs, seed);
    for (std::size_t i = 0; i < frames; ++i) {
        const double swell = 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 3 * static_cast<double>(i) / second);
        sound[i] = static_cast<std::int16_t>(std::lround(sound[i] * swell));
    }
    return sound;
}

/// A fan switched on at full speed: the rush of its air, mostly low, and its motor's faint hum 30 dB below it.
Samples fan(std::size_t frames, double dbfs, unsigned seed) {
    const Samples air = mixed(test::brown_noise(frames, -23, seed), test::pink_noise(frames, -26, seed + 1));
    const Samples motor = test::tone(97, second, frames, std::sqrt(2) * amplitude_of(test::level_db(air) - 30));
    return test::at_level(mixed(air, motor), dbfs);
}

/// Air forced out through the throat, as a cough, a throat being cleared or a sneeze: noise in the band that the throat
/// and mouth shape, rising within milliseconds and dying away, with no voice in it.
struct Breath_Burst {
    double every_seconds;
    int in_a_row; ///< As a fit of coughing: this many, a third of a second apart.
    double low_hertz, high_hertz, attack_seconds, decay_seconds, dbfs;
};

/// The bursts at their rate, a little uneven. The band has this RMS level where the burst is loudest.
Samples breath_bursts(const Breath_Burst& bursts, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const auto length = static_cast<std::size_t>((bursts.attack_seconds + 6 * bursts.decay_seconds) * second);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += second * bursts.every_seconds * jitter(random)) {
        for (int burst = 0; burst < bursts.in_a_row; ++burst) {
            const auto start = static_cast<std::size_t>(at + burst * second / 3.0);
            const Samples band =
                test::band_noise(length, bursts.low_hertz, bursts.high_hertz, second, bursts.dbfs, random());
            for (std::size_t i = 0; i < length && start + i < frames; ++i) {
                const double t = static_cast<double>(i) / second;
                sound[start + i] +=
                    band[i] * std::min(1.0, t / bursts.attack_seconds) * std::exp(-t / bursts.decay_seconds);
            }
        }
    }
    return to_samples(sound);
}

/// A sneeze: the breath drawn in, "ah", noise from 600 Hz to 4 kHz swelling over half a second to 16 dB below the
/// "choo" that bursts out of it, noise from 1.5 to 10 kHz rising within milliseconds and dying away.
Samples sneezes(double every_seconds, double peak_dbfs, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const auto band = [&](std::size_t length, double low_hertz, double high_hertz) {
        std::array<Noise_Filter, 4> filters{Noise_Filter(low_hertz, true), Noise_Filter(low_hertz, true),
                                            Noise_Filter(high_hertz, false), Noise_Filter(high_hertz, false)};
        Sound sound(length);
        for (double& sample : sound) {
            sample = noise(random);
            for (Noise_Filter& filter : filters) sample = filter(sample);
        }
        return sound;
    };
    const std::size_t drawn = second / 2, burst = second / 2;
    Sound sound(frames);
    for (double at = 0.05 * second; at + drawn < static_cast<double>(frames);
         at += second * every_seconds * jitter(random)) {
        const auto start = static_cast<std::size_t>(at);
        const Sound ah = band(drawn, 600, 4000), choo = band(burst, 1500, 10000);
        for (std::size_t i = 0; i < drawn; ++i)
            sound[start + i] += 0.15 * ah[i] * static_cast<double>(i) / static_cast<double>(drawn);
        for (std::size_t i = 0; i < burst && start + drawn + i < frames; ++i) {
            const double t = static_cast<double>(i) / second;
            sound[start + drawn + i] += choo[i] * std::min(1.0, t / 0.003) * std::exp(-t / 0.09);
        }
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// One long breath, without a voice: noise in a band that swells over its rise, holds, and ebbs over its fall, as a
/// breath into the microphone, one through the nose or a yawn does.
struct Long_Breath {
    double low_hertz, high_hertz, rise_seconds, hold_seconds, fall_seconds, peak_dbfs;
};

Samples long_breath(const Long_Breath& breath, std::size_t frames, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::array<Noise_Filter, 4> filters{Noise_Filter(breath.low_hertz, true), Noise_Filter(breath.low_hertz, true),
                                        Noise_Filter(breath.high_hertz, false), Noise_Filter(breath.high_hertz, false)};
    Sound sound(frames);
    const double start = 0.05, held = start + breath.rise_seconds, falling = held + breath.hold_seconds;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / second;
        double sample = noise(random);
        for (Noise_Filter& filter : filters) sample = filter(sample);
        const double envelope = t < start     ? 0
                                : t < held    ? (t - start) / breath.rise_seconds
                                : t < falling ? 1
                                              : std::max(0.0, 1 - (t - falling) / breath.fall_seconds);
        sound[i] = sample * envelope;
    }
    return room_sounds::at_peak(sound, breath.peak_dbfs);
}

/// A kettle coming to the boil: the rush of the water swelling over 2 s, 100 to 1200 Hz, and, from 1.5 s on, the
/// whistle rising from 30 dB below to its full strength over 3 s as it glides up from 1.3 to 2.2 kHz, wavering a
/// little.
Samples kettle_starting_to_whistle(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::array<Noise_Filter, 4> band{Noise_Filter(100, true), Noise_Filter(100, true), Noise_Filter(1200, false),
                                     Noise_Filter(1200, false)};
    Sound sound(frames);
    double phase = 0, waver = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / second;
        double water = noise(random);
        for (Noise_Filter& filter : band) water = filter(water);
        sound[i] = 0.05 * water * std::min(1.0, t / 2);
        if (t < 1.5) continue;
        const double rising = std::min(1.0, (t - 1.5) / 3);
        waver = 0.999 * waver + 0.02 * noise(random);
        phase += 2 * std::numbers::pi * (1300 + 900 * rising + 15 * waver) / second;
        sound[i] += std::pow(10, -1.5 * (1 - rising)) * (1 + 0.1 * waver) * std::sin(phase);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A chainsaw cutting in bursts: the pulses of its two-stroke engine, thirty harmonics each weaker by 1/h, idling at
/// 50 Hz for 0.8 s, opened up to 150 Hz within 0.15 s, cutting there for 0.95 s and falling back within 0.3 s, every
/// 2.4 s, over the rush of its exhaust 8 dB below, at this level.
Samples chainsaw(std::size_t frames, double dbfs, unsigned seed) {
    const auto eased = [](double share) { return share * share * (3 - 2 * share); };
    std::mt19937 random(seed);
    double phase = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
    Sound sound(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double in_turn = std::fmod(static_cast<double>(i) / second, 2.4);
        const double hertz = in_turn < 0.8    ? 50
                             : in_turn < 0.95 ? 50 + 100 * eased((in_turn - 0.8) / 0.15)
                             : in_turn < 1.9  ? 150
                                              : 150 - 100 * eased(std::min(1.0, (in_turn - 1.9) / 0.3));
        phase += 2 * std::numbers::pi * hertz / second;
        for (int h = 1; h <= 30; ++h) sound[i] += 8000 * std::sin(h * phase) / h;
    }
    return mixed(test::at_level(to_samples(sound), dbfs), test::pink_noise(frames, dbfs - 8, seed));
}

/// A chainsaw revved slowly: its two-stroke engine idling at 45 Hz for 0.5 s, opened up to 160 Hz over 0.4 s, cutting
/// there for 1.5 s and let back down over 1 s, every 3.5 s; twenty harmonics each weaker by 1/h^0.7, at phases of their
/// own, and the rasp of its exhaust below 3 kHz, rising with its speed, at this level. At full speed its harmonics
/// crowd the voice's band, where its envelope climbs 3 to 9 dB from block to block, and while it idles it repeats in
/// fewer blocks than a faster engine.
Samples chainsaw_revved_slowly(std::size_t frames, double dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase_of(0, 2 * std::numbers::pi);
    std::normal_distribution<double> noise(0, 1);
    std::array<double, 20> phases{};
    for (double& phase : phases) phase = phase_of(random);
    Noise_Filter exhaust(3000, false);
    Sound sound(frames);
    double phase = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double in_turn = std::fmod(static_cast<double>(i) / second, 3.5);
        const double hertz = in_turn < 0.5   ? 45
                             : in_turn < 0.9 ? 45 + 115 * (in_turn - 0.5) / 0.4
                             : in_turn < 2.4 ? 160
                             : in_turn < 3.4 ? 160 - 115 * (in_turn - 2.4)
                                             : 45;
        phase += 2 * std::numbers::pi * hertz / second;
        for (std::size_t h = 1; h <= phases.size(); ++h) {
            sound[i] += 3000 * std::sin(static_cast<double>(h) * phase + phases[h - 1]) / std::pow(h, 0.7);
        }
        sound[i] += 1500 * exhaust(noise(random)) * hertz / 100;
    }
    return test::at_level(to_samples(sound), dbfs);
}

/// A mobile phone ringing a tune: three notes rising, 150 ms each, then 0.3 s of pause.
Samples phone_tune(std::size_t frames, double dbfs, unsigned seed) {
    return test::ringtone(frames, {{523, 0.15}, {659, 0.15}, {784, 0.15}, {0, 0.3}}, second, dbfs, seed);
}

struct Starting_Sound {
    const char* name;
    std::function<Samples(std::size_t frames, unsigned seed)> make;
    /// How often at most it may open it, for no longer than one opening lasts each time: once at its onset, for claps
    /// and keys, which must never hold it open; else never.
    long most_openings;
    /// Whether it sounds in an office, whose computers fill it with pink noise at -65 dBFS, or in the quiet room.
    bool in_an_office = false;
    /// Whether it sounds in a room that rumbles with brown noise at -55 dBFS.
    bool in_a_rumbling_room = false;
    /// Which stretch of the room's noise it sounds in: 0 for the one that the sound's own seed gives, else the quiet
    /// before it and the noise under it each take one of their own.
    unsigned room_take = 0;
};

std::ostream& operator<<(std::ostream& stream, const Starting_Sound& sound) {
    return stream << sound.name;
}

/// Blows, which may open it once, at the first.
Starting_Sound struck(const char* name, Blows blows, bool in_an_office = false) {
    return {name, [blows](auto frames, unsigned seed) { return ringing_blows(blows, frames, seed); }, 1, in_an_office};
}

/// Bursts of breath, which may open it once, at the first.
Starting_Sound breathed(const char* name, Breath_Burst bursts, bool in_an_office = false) {
    return {name, [bursts](auto frames, unsigned seed) { return breath_bursts(bursts, frames, seed); }, 1,
            in_an_office};
}

/// Coughs a second and a half apart at this level, in a stretch of the quiet room of their own.
Starting_Sound coughs_whose_tail_repeats(const char* name, double dbfs) {
    constexpr unsigned take = 2;
    return {name,
            [dbfs](auto frames, unsigned seed) {
                return breath_bursts({1.5, 1, 300, 1800, 0.004, 0.05, dbfs}, frames, seed + take);
            },
            1,
            false,
            false,
            take};
}

/// A breath drawn in through the nose, loudest at this level, which may open it once, at its onset.
Starting_Sound breathed_through_the_nose(const char* name, double peak_dbfs) {
    return {name,
            [peak_dbfs](auto frames, unsigned seed) {
                return long_breath({500, 4000, 0.4, 0.8, 0.6, peak_dbfs}, frames, seed);
            },
            1};
}

/// A drum machine whose loudest beat has this level.
Starting_Sound drum_machine_at(const char* name, double peak_dbfs) {
    return {name,
            [peak_dbfs](auto frames, unsigned seed) {
                return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), peak_dbfs);
            },
            1};
}

Starting_Sound snare(const char* name, Snare_Drum drum) {
    return {name, [drum](auto frames, unsigned seed) { return snare_hits(drum, frames, seed); }, 1};
}

struct Sound_After_Quiet : testing::TestWithParam<Starting_Sound> {};

constexpr std::size_t sound_seconds = 6;
/// A partial of a struck body: its frequency, its amplitude at the blow, and how fast it dies away.
struct Partial {
    double hertz, amplitude, seconds;
};

/// Adds a blow at this sample: a click of noise through these filters, loudest at once and dying away over this
/// time, and the partials that the body rings with from that moment on, for this long at most.
template <class... Filters>
void add_blow(Sound& sound, std::size_t at, double click_seconds, const std::vector<Partial>& partials,
              double length_seconds, std::mt19937& random, Filters... filters) {
    std::normal_distribution<double> noise(0, 1);
    const auto length = static_cast<std::size_t>(length_seconds * second);
    for (std::size_t i = 0; i < length && at + i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / second;
        double click = noise(random);
        ((click = filters(click)), ...);
        double sample = click * std::min(1.0, t / 0.001) * std::exp(-t / click_seconds);
        for (const Partial& partial : partials) {
            sample +=
                partial.amplitude * std::exp(-t / partial.seconds) * std::sin(2 * std::numbers::pi * partial.hertz * t);
        }
        sound[at + i] += sample;
    }
}

/// A cymbal crashed every two seconds: a wash of hiss above 3 kHz dying over seconds, and thirty partials from 400 Hz
/// to 9.4 kHz that bear no whole ratio to one another, each dying at its own pace, new with each crash.
Samples cymbal_crashes(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 2 * second) {
        std::vector<Partial> partials(30);
        for (Partial& partial : partials)
            partial = {400 + 9000 * uniform(random), 0.15 * uniform(random), 0.3 + 0.7 * uniform(random)};
        add_blow(sound, at, 0.7, partials, 2, random, Noise_Filter(3000, true), Noise_Filter(16000, false));
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// Knives and forks laid on a table, a clink every quarter to three quarters of a second: a click, and the ring of a
/// thin bar, high up, with its overtones 2.76 and 5.4 times as high.
Samples cutlery_clinking(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames); at += (0.25 + 0.5 * uniform(random)) * second) {
        const double hertz = 2200 + 1500 * uniform(random);
        add_blow(sound, static_cast<std::size_t>(at), 0.0004,
                 {{hertz, 3, 0.25}, {2.76 * hertz, 1.5, 0.12}, {5.4 * hertz, 0.9, 0.06}}, 2, random);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// Adds a partial struck at this sample, with this phase, that swells from nothing over `swell_seconds`, if any, and
/// dies away over `seconds`.
void add_ringing_partial(Sound& sound, std::size_t at, const Partial& partial, double phase, double swell_seconds = 0) {
    for (std::size_t i = 0; at + i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / second;
        const double swell = swell_seconds > 0 ? 1 - std::exp(-t / swell_seconds) : 1.0;
        sound[at + i] += partial.amplitude * swell * std::exp(-t / partial.seconds) *
                         std::sin(2 * std::numbers::pi * partial.hertz * t + phase);
    }
}

/// A gong struck every four seconds: the beater's thud, and sixteen partials from 80 Hz to 1.8 kHz that bear no whole
/// ratio to one another, ringing 2.5 to 5 s, the upper ones swelling over a quarter of a second as the plate's energy
/// climbs into them.
Samples gong(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<Partial> partials(16);
    for (Partial& partial : partials) {
        partial.hertz = 80 * std::pow(1800.0 / 80, uniform(random));
        partial.amplitude = std::pow(100 / partial.hertz, 0.3);
        partial.seconds = 2.5 + 2.5 * uniform(random);
    }
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 4 * second) {
        for (const Partial& partial : partials)
            add_ringing_partial(sound, at, partial, 2 * std::numbers::pi * uniform(random),
                                partial.hertz > 600 ? 0.25 : 0);
        add_ringing_partial(sound, at, {55, 1.5, 0.04}, 0);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A larger gong struck every four seconds: twenty partials from 70 Hz to 2 kHz, ringing 3 to 6 s, the upper ones
/// swelling and beating over their first 0.3 s, and the beater's thud. Its ring holds a period to within a percent, or
/// two that bear no whole ratio to each other, and an envelope that climbs as a vowel's does.
Samples large_gong(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::vector<Partial> partials(20);
    for (Partial& partial : partials) partial.hertz = 70 * std::pow(2000.0 / 70, uniform(random));
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 4 * second) {
        for (Partial& partial : partials) {
            partial.seconds = 3 + 3 * uniform(random);
            partial.amplitude = std::pow(100 / partial.hertz, 0.3);
            add_ringing_partial(sound, at, partial, 2 * std::numbers::pi * uniform(random));
            // The swell, as the difference of two decays.
            if (partial.hertz > 500) add_ringing_partial(sound, at, {partial.hertz, -partial.amplitude, 0.3}, 0);
        }
        add_ringing_partial(sound, at, {60, 1.5, 0.05}, 0);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A bell tuned to A4 struck every two seconds: its hum an octave below, its prime, the minor third and the fifth above
/// it, its nominal an octave above and three partials higher, the lowest ringing 4 s and the highest 0.4 s, and the
/// clapper's knock.
Samples bell(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::normal_distribution<double> noise(0, 1);
    const std::array<Partial, 8> partials{{{220, 0.6, 4},
                                           {440, 0.8, 3},
                                           {528, 0.7, 2.5},
                                           {660, 0.4, 2},
                                           {880, 1, 1.5},
                                           {1100, 0.4, 1},
                                           {1320, 0.3, 0.7},
                                           {1848, 0.2, 0.4}}};
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 2 * second) {
        for (const Partial& partial : partials) add_ringing_partial(sound, at, partial, phase(random));
        for (std::size_t i = 0; i < second / 200 && at + i < frames; ++i) sound[at + i] += 0.5 * noise(random);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A singing bowl struck every five seconds: its modes in pairs a hertz or two apart, which beat slowly as they ring
/// on for four to seven seconds.
Samples singing_bowl(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    const std::array<Partial, 5> modes{{{260, 1, 7}, {261.6, 0.7, 7}, {705, 0.5, 5}, {707.5, 0.4, 5}, {1340, 0.25, 4}}};
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 5 * second) {
        for (const Partial& mode : modes) add_ringing_partial(sound, at, mode, phase(random));
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// Wind chimes: five tubes tuned from A5 to F#6, each ringing with the modes of a free bar (1, 2.76, 5.4 and 8.93 times
/// its first), the first 2 s and the higher the shorter, struck at random about twice a second, each blow as hard as
/// the wind makes it.
Samples wind_chimes(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    const std::array<double, 5> tubes{880, 988, 1109, 1319, 1480};
    const std::array<std::pair<double, double>, 4> modes{{{1, 2}, {2.76, 1}, {5.4, 0.5}, {8.93, 0.25}}};
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += -std::log(1 - 0.999 * uniform(random)) * second / 2) {
        const double tube = tubes[static_cast<std::size_t>(uniform(random) * tubes.size()) % tubes.size()];
        const double strength = 0.4 + 0.6 * uniform(random);
        for (const auto& [ratio, seconds] : modes) {
            add_ringing_partial(sound, static_cast<std::size_t>(at),
                                {tube * ratio, strength / std::sqrt(ratio), seconds},
                                2 * std::numbers::pi * uniform(random));
        }
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A low chord on a piano, C2 E2 G2 C3, struck every two seconds while the last blow still rings, 12 dB under its
/// loudest: each string's partials a little sharper than whole multiples of its first, which rings 1.5 s, and the
/// higher the shorter; and the hammers' faint knock. It climbs to no formant, and repeats as an engine does for the
/// first half second of each ring.
Samples low_piano_chord(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    Sound sound(frames);
    for (std::size_t at = second / 20; at < frames; at += 2 * second) {
        for (const double hertz : {65.4, 82.4, 98.0, 130.8}) {
            std::uniform_real_distribution<double> phase(0, 1);
            for (int h = 1; h <= 12 && h * hertz < 8000; ++h) {
                add_ringing_partial(sound, at, {h * hertz * (1 + 0.0004 * h * h), 1.0 / h, 1.5 / std::sqrt(h)},
                                    2 * std::numbers::pi * phase(random));
            }
            std::normal_distribution<double> noise(0, 1);
            for (std::size_t i = 0; i < second / 100 && at + i < frames; ++i)
                sound[at + i] += 0.05 * noise(random) * std::exp(-static_cast<double>(i) / 48);
        }
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// Adds a partial that rings from this sample on, dying away over this time, for seven times as long at most.
void add_cymbal_partial(Sound& sound, std::size_t at, double hertz, double amplitude, double seconds, double phase,
                        double longest_seconds = 8) {
    const auto length = static_cast<std::size_t>(std::min(longest_seconds, 7 * seconds) * second);
    const std::complex<double> step =
        std::polar(std::exp(-1.0 / (seconds * second)), 2 * std::numbers::pi * hertz / second);
    std::complex<double> turn = std::polar(amplitude, phase);
    for (std::size_t i = 0; i < length && at + i < sound.size(); ++i) {
        sound[at + i] += turn.imag();
        turn *= step;
    }
}

/// Hiss from 3 kHz up, dying away over this time from a blow at this sample.
void add_bright_hiss(Sound& sound, std::size_t at, double strength, double seconds, std::mt19937& random) {
    std::normal_distribution<double> noise(0, 1);
    std::array<Noise_Filter, 4> filters{Noise_Filter(3000, true), Noise_Filter(3000, true), Noise_Filter(16000, false),
                                        Noise_Filter(16000, false)};
    for (std::size_t i = 0; i < 7 * seconds * second && at + i < sound.size(); ++i) {
        double sample = noise(random);
        for (Noise_Filter& filter : filters) sample = filter(sample);
        sound[at + i] += strength * sample * std::exp(-static_cast<double>(i) / (seconds * second));
    }
}

/// A crash cymbal struck every two and a half seconds: seventy partials that bear no whole ratio to one another,
/// spread evenly in pitch from 300 Hz to 14 kHz, so that half of them lie in a voice's band, the lower louder and
/// ringing longer, some 3 s at 300 Hz and 1.9 s at 1 kHz, the same at each crash; and a burst of bright hiss at the
/// stick's blow.
Samples crash_cymbal(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    Sound sound(frames);
    std::vector<double> partials(70);
    for (double& hertz : partials) hertz = 300 * std::pow(14000.0 / 300, uniform(random));
    for (std::size_t at = second / 20; at < frames; at += 5 * second / 2) {
        for (const double hertz : partials) {
            add_cymbal_partial(sound, at, hertz * (1 + 0.002 * (uniform(random) - 0.5)),
                               std::pow(1000 / hertz, 0.3) * (0.5 + uniform(random)), 2 * std::pow(1000 / hertz, 0.4),
                               2 * std::numbers::pi * uniform(random));
        }
        add_bright_hiss(sound, at, 6, 0.15, random);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A bunch of keys shaken in bursts of 1.2 s every 2 s: some thirty clinks a second, each a click and four partials of
/// a bar (1 : 2.32 : 4.25 : 6.63) from a base between 3 and 9 kHz, ringing 20 to 80 ms.
Samples jingling_keys(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    std::normal_distribution<double> noise(0, 1);
    Sound sound(frames);
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += -std::log(1 - 0.999 * uniform(random)) * second / 30) {
        if (std::fmod((at - 0.05 * second) / second, 2.0) > 1.2) continue;
        const auto start = static_cast<std::size_t>(at);
        const double strength = 0.3 + 0.7 * uniform(random);
        const double base = 3000 * std::pow(3.0, uniform(random));
        for (const double ratio : {1.0, 2.32, 4.25, 6.63}) {
            const double phase = 2 * std::numbers::pi * uniform(random);
            const double seconds = 0.02 + 0.06 * uniform(random);
            const double hertz = base * ratio * (1 + 0.03 * (uniform(random) - 0.5));
            if (hertz < 23500) add_cymbal_partial(sound, start, hertz, strength / ratio, seconds, phase);
        }
        for (std::size_t i = 0; i < second / 500 && start + i < frames; ++i)
            sound[start + i] += strength * noise(random);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// A ride cymbal struck about three times a second: the ping of six partials from 500 Hz to 5 kHz ringing 0.6 s, and
/// under it the wash of forty more from 400 Hz to 12 kHz, ringing up to 3 s, which each stroke builds on; a tick of
/// bright hiss at each stroke.
Samples ride_cymbal(std::size_t frames, double peak_dbfs, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    Sound sound(frames);
    std::vector<double> ping(6), wash(40);
    for (double& hertz : ping) hertz = 500 * std::pow(10.0, uniform(random));
    for (double& hertz : wash) hertz = 400 * std::pow(30.0, uniform(random));
    for (double at = 0.05 * second; at < static_cast<double>(frames);
         at += second / 3 * (0.9 + 0.2 * uniform(random))) {
        const auto start = static_cast<std::size_t>(at);
        for (const double hertz : ping) {
            add_cymbal_partial(sound, start, hertz, 1, 0.6, 2 * std::numbers::pi * uniform(random));
        }
        for (const double hertz : wash) {
            add_cymbal_partial(sound, start, hertz, 0.25 * std::pow(1000 / hertz, 0.2), 3 * std::pow(1000 / hertz, 0.3),
                               2 * std::numbers::pi * uniform(random), 3);
        }
        add_bright_hiss(sound, start, 3, 0.003, random);
    }
    return room_sounds::at_peak(sound, peak_dbfs);
}

/// One opening lasts its three voice blocks, the 64 of the hold and a few that the detector still hears.
constexpr int one_opening_blocks = 80;

/// Captures the sound after 1, 3 and 10 s of its room, for two seeds, each on a fresh pre-processor, and hands each
/// connection on with the blocks where the sound begins and ends.
void capture_after_quiet(const Starting_Sound& starting,
                         const std::function<void(const Recording_Connection&, int from, int to)>& judge) {
    const auto room = [&](std::size_t frames, unsigned seed) {
        if (starting.in_a_rumbling_room) return rumbling_room(frames, seed);
        return starting.in_an_office ? test::pink_noise(frames, -65, seed) : quiet_room(frames, seed);
    };
    for (const unsigned seed : {1u, 2u}) {
        for (const double quiet_seconds : {1.0, 3.0, 10.0}) {
            SCOPED_TRACE(testing::Message() << starting.name << " after " << quiet_seconds << " s, seed " << seed);
            const unsigned take = starting.room_take == 0 ? seed : seed + starting.room_take;
            Samples sound = room(static_cast<std::size_t>(quiet_seconds * second), take);
            const int from = blocks_of(sound);
            append(sound, mixed(starting.make(sound_seconds * second, seed),
                                room(sound_seconds * second, starting.room_take == 0 ? seed : take + 10)));
            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            judge(rig.connection, from, blocks_of(sound));
        }
    }
}

Samples office(std::size_t frames, unsigned seed) {
    return test::pink_noise(frames, -65, seed);
}

/// Captures one take of a sound a second (or as long as given) after its room began, the room's noise under it of the
/// same seed, and expects it to open it once at most, for no longer than one opening lasts.
void expect_one_opening_in(Samples (*room)(std::size_t, unsigned), const Samples& made, unsigned seed,
                           double quiet_seconds = 1) {
    Samples sound = room(static_cast<std::size_t>(quiet_seconds * second), seed);
    const int from = blocks_of(sound);
    append(sound, mixed(made, room(made.size(), seed)));
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    EXPECT_LE(changes_between(rig.connection, TALK_STATUS_TALKING, 0, blocks_of(sound)), 1);
    EXPECT_LE(blocks_talking(rig.connection, from, blocks_of(sound)), one_opening_blocks) << "held open";
}

void expect_one_opening_in_a_rumbling_room(const Samples& made, unsigned seed) {
    expect_one_opening_in(rumbling_room, made, seed);
}

// A bowl struck far away in a rumbling room: once its wash has rung for 100 ms, one block strays from the wash's
// envelope, within the talk that the blow opened, and must hold that talk no longer.
TEST(Sound_After_Quiet_Take, ASingingBowlFarAwayInARumblingRoomWhoseWashStraysOpensItOnlyForItsBlow) {
    expect_one_opening_in_a_rumbling_room(singing_bowl(sound_seconds * second, -45, 4), 4);
}

// Typing in a rumbling room: 270 ms after the keys that opened the talk, one block of a click repeats as well as a
// voice, with all that the rumble lends it, and must hold that talk no longer.
TEST(Sound_After_Quiet_Take, TypingInARumblingRoomWhoseClickRepeatsAsAVoiceLongAfterTheKeysOpensItOnlyForThem) {
    expect_one_opening_in_a_rumbling_room(room_sounds::typing(sound_seconds * second, -30, 3), 3);
}

// A crash cymbal far across an office, struck again every 2.5 s: its first wash is heard only after its first block,
// and rings on for seconds while the office's noise keeps it below a wash's bars; each crash after it must begin a wash
// of its own, and the wash's blocks that the office's noise blurs must hold no talk of their own.
TEST(Sound_After_Quiet_Take, ACrashCymbalStruckAgainFarAcrossAnOfficeOverItsFadedWashOpensItOnlyForItsFirstBlow) {
    expect_one_opening_in(office, crash_cymbal(sound_seconds * second, -45, 22), 4);
}

// Rides far across an office whose blows rise less than 15 dB out of the office's noise, which blurs their first
// blocks: the talk they open only 60 ms after the blow is still the blow's own, and the wash's chance peaks, which
// repeat as a voice's weakest blocks do, must not hold it on.
TEST(Sound_After_Quiet_Take, ARideCymbalFarAcrossAnOfficeWhoseBlowOpensItLateOpensItOnlyForItsBlow) {
    expect_one_opening_in(office, ride_cymbal(sound_seconds * second, -40, 13), 4, 10);
    expect_one_opening_in(office, ride_cymbal(sound_seconds * second, -40, 36), 4, 3);
}

// A ride far away in a rumbling room whose blow rises only 9 to 10 dB out of the rumble above 400 Hz: the strokes'
// chance peaks must not hold on the talk that the blow opened.
TEST(Sound_After_Quiet_Take, ARideCymbalFarAwayInARumblingRoomWhoseBlowRisesLeastOpensItOnlyForItsBlow) {
    expect_one_opening_in_a_rumbling_room(ride_cymbal(sound_seconds * second, -45, 13), 4);
}

// A ride far away in a rumbling room whose wash repeats on its own at only 0.28 to 0.29 on average: its strokes' chance
// peaks must not open it again.
TEST(Sound_After_Quiet_Take, ARideCymbalFarAwayInARumblingRoomWhoseWashRepeatsFaintlyOpensItOnlyForItsBlow) {
    expect_one_opening_in_a_rumbling_room(ride_cymbal(sound_seconds * second, -45, 11), 2);
}

TEST_P(Sound_After_Quiet, NeverOpensItOrOnlyOnceAtItsOnset) {
    const Starting_Sound& starting = GetParam();
    long most_talking = 0, openings = 0;
    capture_after_quiet(starting, [&](const Recording_Connection& connection, int from, int to) {
        const long opened = changes_between(connection, TALK_STATUS_TALKING, 0, to);
        const int talking = blocks_talking(connection, from, to);
        openings += opened;
        most_talking = std::max<long>(most_talking, talking);
        EXPECT_LE(opened, starting.most_openings);
        EXPECT_LE(talking, starting.most_openings * one_opening_blocks) << "held open";
    });
    RecordProperty("Openings", std::to_string(openings));
    RecordProperty("MostBlocksTalking", std::to_string(most_talking));
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Sound_After_Quiet,
    testing::Values(
        Starting_Sound{
            "WhiteNoiseAtMinus30dBFS",
            [](auto frames, unsigned seed) { return test::at_level(test::white_noise(frames, 1000, seed), -30); }, 0},
        Starting_Sound{
            "WhiteNoiseAtMinus45dBFS",
            [](auto frames, unsigned seed) { return test::at_level(test::white_noise(frames, 1000, seed), -45); }, 0},
        Starting_Sound{"PinkNoiseAtMinus30dBFS",
                       [](auto frames, unsigned seed) { return test::pink_noise(frames, -30, seed); }, 0},
        Starting_Sound{"BrownNoiseAtMinus25dBFS",
                       [](auto frames, unsigned seed) { return test::brown_noise(frames, -25, seed); }, 0},
        Starting_Sound{"BrownNoiseAtMinus35dBFS",
                       [](auto frames, unsigned seed) { return test::brown_noise(frames, -35, seed); }, 0},
        Starting_Sound{"BrownNoiseAtMinus45dBFS",
                       [](auto frames, unsigned seed) { return test::brown_noise(frames, -45, seed); }, 0},
        Starting_Sound{"AFanSwitchingOn", [](auto frames, unsigned seed) { return fan(frames, -25, seed); }, 0},
        // Switched on close by, a fan rises 50 dB out of an office's or a rumbling room's noise within a block.
        Starting_Sound{"AFanSwitchingOnCloseByInAnOffice", [](auto frames, unsigned seed) { return fan(frames, -8, seed); },
                       0, true},
        Starting_Sound{"AFanSwitchingOnCloseByInARumblingRoom",
                       [](auto frames, unsigned seed) { return fan(frames, -8, seed); }, 0, false, true},
        Starting_Sound{"PinkNoiseSwellingThreeTimesASecond",
                       [](auto frames, unsigned seed) { return swelling_pink_noise(frames, -30, seed); }, 0},
        // Some 10 to 20 dB above the room's own noise, a noise that starts is new at every period, as a voice that
        // begins in that noise would be.
        Starting_Sound{
            "WhiteNoiseAtMinus55dBFS",
            [](auto frames, unsigned seed) { return test::at_level(test::white_noise(frames, 1000, seed), -55); }, 0},
        Starting_Sound{
            "WhiteNoiseAtMinus45dBFSInAnOffice",
            [](auto frames, unsigned seed) { return test::at_level(test::white_noise(frames, 1000, seed), -45); }, 0,
            true, false, 30},
        Starting_Sound{"PinkNoiseAtMinus50dBFSInAnOffice",
                       [](auto frames, unsigned seed) { return test::pink_noise(frames, -50, seed + 2); }, 0, true},
        Starting_Sound{"BrownNoiseAtMinus45dBFSInARumblingRoom",
                       [](auto frames, unsigned seed) { return test::brown_noise(frames, -45, seed + 6); }, 0, false,
                       true},
        Starting_Sound{"PinkNoiseSwellingThreeTimesASecondInARumblingRoom",
                       [](auto frames, unsigned seed) { return swelling_pink_noise(frames, -45, seed + 1); }, 0, false,
                       true, 40},
        Starting_Sound{"ClapsInARoomThreeASecond",
                       [](auto frames, unsigned seed) { return claps(frames, 3, true, seed); }, 1},
        Starting_Sound{"ClapsInARoomOneASecond",
                       [](auto frames, unsigned seed) { return claps(frames, 1, true, seed); }, 1},
        Starting_Sound{"DryClapsThreeASecond", [](auto frames, unsigned seed) { return claps(frames, 3, false, seed); },
                       1},
        Starting_Sound{"Knocking", [](auto frames, unsigned seed) { return knocking(frames, seed); }, 1},
        // Each burst of a jingle rises out of the quiet as bright as the first.
        Starting_Sound{"KeysJingling",
                       [](auto frames, unsigned seed) { return jingling_keys(frames, -15, seed); }, 1},
        // Here a clink's tail rings on within the band some 10 dB above the quiet room's noise, and the room blurs its
        // tone; and some clinks hold only thirty times their tone's power above the band.
        Starting_Sound{"KeysJinglingInAnotherStretchOfTheRoom",
                       [](auto frames, unsigned seed) { return jingling_keys(frames, -15, seed + 2); }, 1, false, false,
                       2},
        // A few steps away, jingle after jingle is learnt as a breath, and the chance peaks of a bright burst may hold a
        // pitch for two blocks, as a vowel rising out of bubbles does.
        Starting_Sound{"KeysJinglingAFewStepsAway",
                       [](auto frames, unsigned seed) { return jingling_keys(frames, -35, seed); }, 1},
        // A ring of 15 ms and more stays periodic, and new, for as long as a voice needs to open it.
        Starting_Sound{"KickDrumTwiceASecond",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 150, 50, 0.12, -20}, frames, seed);
                       },
                       1},
        Starting_Sound{"KickDrumTwiceASecondFarAway",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 150, 50, 0.12, -40}, frames, seed);
                       },
                       1},
        // A drum machine's kick buzzes at one pitch for half a second, its blows' clicks moving the period it is read
        // at by a few percent: its first beat may open it, for no longer than that opening's hold.
        drum_machine_at("ADrumMachineCloseBy", -8), drum_machine_at("ADrumMachineAcrossTheTable", -15),
        drum_machine_at("ADrumMachineAStepAway", -25), drum_machine_at("ADrumMachineTwoStepsAway", -30),
        drum_machine_at("ADrumMachineAFewStepsAway", -35),
        // A band strikes up its chord and bass with its drums, all new to it at once: its first beat may open it, for
        // no longer than that opening's hold, however new the chord still is, or a hi-hat's tick moves the period
        // read.
        Starting_Sound{"ABandStrikingUpCloseBy",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -8, seed); }, 1},
        Starting_Sound{"ABandStrikingUpCloseByInAnOffice",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -8, seed + 2); }, 1,
                       true, false, 2},
        Starting_Sound{"FloorTomTwiceASecond",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 85, 85, 0.15, -26}, frames, seed);
                       },
                       1},
        // A rumble heaves the 30 ms before each blow by as much as the blow rises above them, 10 to 20 dB.
        Starting_Sound{"AFloorTomTwiceASecondInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 85, 85, 0.15, -30}, frames, seed);
                       },
                       1, false, true},
        Starting_Sound{"AFloorTomTwiceASecondFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 85, 85, 0.15, -40}, frames, seed);
                       },
                       1, false, true},
        // A tom's ring falls only some 17 dB between blows, and a low tone's 10 ms levels ripple with its phase.
        Starting_Sound{"ATomTwiceASecond",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 110, 110, 0.25, -20, 0.3}, frames, seed);
                       },
                       1},
        Starting_Sound{"ALowTomTwiceASecondFarAway",
                       [](auto frames, unsigned seed) {
                           return drumming({2, 80, 80, 0.25, -35, 0.3}, frames, seed);
                       },
                       1},
        // Rolled four times a second, a tom's next blow rises only some 5 dB above the last one's ring.
        Starting_Sound{"ATomRolledFourTimesASecond",
                       [](auto frames, unsigned seed) {
                           return drumming({4, 110, 110, 0.25, -22, 0.3}, frames, seed);
                       },
                       1},
        Starting_Sound{"ATomRolledFourTimesASecondInAnOffice",
                       [](auto frames, unsigned seed) {
                           return drumming({4, 110, 110, 0.25, -22, 0.3}, frames, seed);
                       },
                       1, true},
        // A low string's note dies away by a tenth of a decibel in 10 ms, and the next rises out of its ring.
        Starting_Sound{"APianoNoteOnceASecond",
                       [](auto frames, unsigned seed) {
                           return string_notes({1, 110, 0.8, -15}, frames, seed);
                       },
                       1},
        Starting_Sound{"ALowPianoNoteOnceASecondPlayedSoftly",
                       [](auto frames, unsigned seed) {
                           return string_notes({1, 82, 0.8, -30}, frames, seed);
                       },
                       1},
        // In a rumbling room, or far away in an office, the noise heaves each note's level by more than the note lifts
        // it, and the next note sounds at the last one's pitch.
        Starting_Sound{"APianoNoteInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return string_notes({1, 110, 0.8, -45}, frames, seed);
                       },
                       1, false, true},
        Starting_Sound{"ALowPianoNoteInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return string_notes({1, 82, 0.8, -45}, frames, seed);
                       },
                       1, false, true},
        Starting_Sound{"ALowPianoNoteFarAwayInAnOffice",
                       [](auto frames, unsigned seed) {
                           return string_notes({1, 82, 0.8, -45}, frames, seed + 2);
                       },
                       1, true, false, 2},
        // A drum's low partials beat as they ring, and the next blow rises out of the last one's ring.
        Starting_Sound{"Timpani", [](auto frames, unsigned seed) { return timpani(-25, frames, seed); }, 1},
        Starting_Sound{"TimpaniInAnOffice", [](auto frames, unsigned seed) { return timpani(-15, frames, seed); }, 1,
                       true},
        Starting_Sound{"TimpaniFarAway", [](auto frames, unsigned seed) { return timpani(-30, frames, seed); }, 1},
        // Tuned low, its lowest partial dies by less than a tenth of a decibel in 10 ms, and ripples by 6 dB.
        Starting_Sound{"TimpaniTunedLow",
                       [](auto frames, unsigned seed) { return timpani(-25, frames, seed, 98, 1.2); }, 1},
        // A crash or a clink rises at once and holds or dies after its first 20 ms, each blow within seconds of the
        // last, however its partials beat.
        Starting_Sound{"ACymbalCrashingEveryTwoSeconds",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -20, seed); }, 1},
        Starting_Sound{"ACymbalCrashingLoudly",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -6, seed); }, 1},
        Starting_Sound{"ACymbalCrashingInAnOffice",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -20, seed); }, 1, true},
        // These crashes' partials lie mostly above the band and beat, so that from block to block the whitening takes
        // 1.5 to 3.5 dB from their ring, and the next crash is new against the floor.
        Starting_Sound{"ACymbalCrashingAcrossAnOffice",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -25, seed + 3); }, 1, true},
        // Farther off, the office's noise fills their wash so nearly that the whitening takes only 1.2 to 1.8 dB
        // from it on average.
        Starting_Sound{"ACymbalCrashingFartherAcrossAnOffice",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -30, seed + 3); }, 1, true},
        // Farther, as loud in the band as the office's noise, they fill its slope towards the bass, and the whitening
        // takes less from the two together than from the office alone: only above 400 Hz is their wash shaped.
        Starting_Sound{"ACymbalCrashingAcrossAnOfficeAsLoudAsItsNoise",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -35, seed + 3); }, 1, true},
        // Farther still, a crash rises only 3 dB out of the office over the whole band, and no wash is heard; a third of
        // a second after it its chance peaks repeat at a level that has become the quietest of the last 300 ms.
        Starting_Sound{"ACymbalCrashingFarthestAcrossAnOffice",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -40, seed + 2); }, 1, true, false,
                       24},
        Starting_Sound{"ACymbalCrashingInARumblingRoom",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -15, seed + 3); }, 1, false, true},
        Starting_Sound{"ACymbalCrashingFarAway",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -45, seed + 3); }, 1},
        // In a rumbling room the rumble's slope hides the peaks of their partials from the whitening's envelope.
        Starting_Sound{"ACymbalCrashingAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return cymbal_crashes(frames, -30, seed); }, 1, false, true},
        Starting_Sound{"CutleryClinking",
                       [](auto frames, unsigned seed) { return cutlery_clinking(frames, -25, seed); }, 1},
        Starting_Sound{"CutleryClinkingLoudly",
                       [](auto frames, unsigned seed) { return cutlery_clinking(frames, -10, seed); }, 1},
        Starting_Sound{"CutleryClinkingInAnOffice",
                       [](auto frames, unsigned seed) { return cutlery_clinking(frames, -25, seed); }, 1, true},
        // Across an office, the clinks ring above the band, while within it the office's noise goes on as it was.
        Starting_Sound{"CutleryClinkingAcrossAnOffice",
                       [](auto frames, unsigned seed) { return cutlery_clinking(frames, -40, seed + 4); }, 1, true},
        // In a rumbling room the rumble fills the band below each clink's ring and heaves its level there, so that the
        // clink rises less at its blow, and seems less bright, than it is above the rumble.
        Starting_Sound{"CutleryClinkingInARumblingRoom",
                       [](auto frames, unsigned seed) { return cutlery_clinking(frames, -25, seed); }, 1, false, true},
        // A crash cymbal's wash rings on in a voice's band for seconds, and its chance peaks there come and go.
        Starting_Sound{"ACrashCymbalRingingLow",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -25, seed); }, 1},
        Starting_Sound{"ACrashCymbalRingingLowLoudly",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -10, seed); }, 1},
        Starting_Sound{"ACrashCymbalRingingLowInAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -25, seed); }, 1, true},
        // Across an office, or in a rumbling room, the room's noise fills the valleys between its partials and blurs
        // its repeats, and it is struck again while the last wash still rings.
        Starting_Sound{"ACrashCymbalRingingLowAcrossAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -40, seed); }, 1, true},
        Starting_Sound{"ACrashCymbalRingingLowInARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -25, seed); }, 1, false, true},
        // Farther across an office, the office's noise fills the band below its partials, as a rumble does.
        Starting_Sound{"ACrashCymbalRingingLowFarAcrossAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -45, seed); }, 1, true},
        // Another cymbal, struck again over a wash that has lost its highest partials, rings out brighter than it.
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWash",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -25, seed + 18); }, 1},
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashLoudly",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -10, seed + 18); }, 1},
        // Across an office, or in a rumbling room, its wash blurs into the room's noise as it dies, and struck again
        // it rings out as it did at its first blow.
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashAcrossAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -40, seed + 18); }, 1, true},
        Starting_Sound{"AnotherCrashCymbalStruckAgainOverItsWashAcrossAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -40, seed + 20); }, 1, true, false,
                       3},
        // Farther off, its wash repeats on its own no more than the office's noise does by chance, but only the wash
        // is tonal above 400 Hz; struck again, it must ring on as that wash, not open it again.
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashFarAcrossAnOffice",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -45, seed + 18); }, 1, true},
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashInARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -25, seed + 18); }, 1, false, true},
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashLoudlyInARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -10, seed + 18); }, 1, false, true},
        // Across a rumbling room the rumble fills the band below its partials and hides their peaks from the whitening's
        // envelope, and the blow rises less than 15 dB out of it.
        Starting_Sound{"ACrashCymbalRingingLowAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -30, seed + 2); }, 1, false, true, 2},
        Starting_Sound{"ACrashCymbalStruckAgainOverItsWashAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -35, seed + 18); }, 1, false, true},
        // Farther off, the room's noise fills the valleys between its partials anew in each block, and now and then
        // takes one block away from the wash's envelope, which the next keeps again.
        Starting_Sound{"ACrashCymbalFartherAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -35, seed); }, 1, false, true},
        Starting_Sound{"ACrashCymbalFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -40, seed); }, 1, false, true},
        Starting_Sound{"ACrashCymbalFarthestAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return crash_cymbal(frames, -45, seed); }, 1, false, true},
        Starting_Sound{"ARideCymbalFarAway", [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed); },
                       1},
        Starting_Sound{"ARideCymbalInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -30, seed); }, 1, true},
        // This ride's first ping rings on one period, and repeats as strongly as a voice, for 300 ms from its stroke.
        Starting_Sound{"ARideCymbalLoudlyWhosePingHoldsItsPeriod",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed); }, 1},
        // Farther off across an office its blow rises only 10 to 15 dB above the office's quietest, no more than a
        // crest of the office's noise does.
        Starting_Sound{"ARideCymbalFarAwayInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 5); }, 1, true},
        Starting_Sound{"AnotherRideCymbalFarAwayInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 7); }, 1, true},
        // Under the office's noise this one's wash lies so nearly flat that the whitening takes less than 2 dB from it.
        Starting_Sound{"ARideCymbalFarAwayInAnOfficeWhoseWashLiesNearlyFlat",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 23); }, 1, true},
        // Under the office's noise this one's wash falls short of a wash's bars in its first block after 150 ms, and
        // clears them within the next 50 ms.
        Starting_Sound{"ARideCymbalFarAwayInAnOfficeWhoseWashIsHeardLate",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 10); }, 1, true},
        // Under the office's noise the whitening takes only about 1 dB from these rides' washes over the whole band,
        // and once they are heard a stroke's ping strays 4 to 5 dB from the wash's envelope for two blocks in a row.
        Starting_Sound{"ARideCymbalFarAwayInAnOfficeWhoseStrokesPingAwayFromItsWash",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 21); }, 1, true},
        Starting_Sound{"AnotherRideCymbalFarAwayInAnOfficeWhoseStrokesPingAwayFromItsWash",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 22); }, 1, true},
        // Farthest off across an office no wash is heard at all, and after the blow's talk has heard no voice for 200
        // ms, lone blocks of the strokes that repeat on their own no better than a voice's weakest block does renew it
        // one by one.
        Starting_Sound{"ARideCymbalFarthestAwayInAnOfficeWhoseLoneStrokesHoldItOn",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 5); }, 1, true},
        // And within 200 ms of the blow's talk last heard voice, its strokes repeat on their own as a voice's weakest
        // blocks do, a few as well as a syllable does, and hold it on, though none stands 6 dB above the quietest of
        // the last 300 ms.
        Starting_Sound{"ARideCymbalFarthestAwayInAnOfficeWhoseStrokesStandAtItsLevel",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 54); }, 1, true},
        // Its strokes' chance peaks land again and again on the same few periods, and a run of them opens it again
        // after the blow's talk.
        Starting_Sound{"ARideCymbalFarthestAwayInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed); }, 1, true},
        // Each of its strokes strikes again the partials that the stroke before struck, and the chance peaks of a few
        // of them, new against what has sounded lately but not against the last half second, open it again after the
        // blow's talk, one stroke after another.
        Starting_Sound{"ARideCymbalFarthestAwayInAnOfficeWhoseStrokesComeBack",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 22); }, 1, true},
        // Before any word a lone chance peak of its strokes holds the blocks after it as a voice's onset would, and
        // those, jumping from one period to its octave, new against what has sounded lately but less so against the
        // last half second, hold one another on, until a run of them opens it again.
        Starting_Sound{"ARideCymbalFarthestAwayInAnOfficeWhoseLoneCrestsHoldOneAnother",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 21); }, 1, true},
        // Under the office's noise this ride's wash repeats on its own at only 0.33 to 0.35 on average, and its next
        // strokes, new against the floor, hold on the talk that its first one opened.
        Starting_Sound{"ARideCymbalInAnOfficeWhoseWashRepeatsFaintly",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -30, seed + 3); }, 1, true, false, 3},
        // Across a rumbling room, or far away in one, its later strokes rise out of a wash whose partials the rumble hides.
        Starting_Sound{"ARideCymbalAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -35, seed + 9); }, 1, false, true},
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 7); }, 1, false, true},
        // A stroke's ping may take a block away from the wash's envelope within the talk that its blow opened.
        Starting_Sound{"AnotherRideCymbalAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -35, seed); }, 1, false, true},
        // Farther off still, its blow rises only 10 to 15 dB out of the rumble above 400 Hz.
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoomWhoseBlowRisesLittle",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 8); }, 1, false, true},
        Starting_Sound{"AnotherRideCymbalFarAwayInARumblingRoomWhoseBlowRisesLittle",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 5); }, 1, false, true},
        // Some of its blows rise only 9 to 10 dB out of the rumble above 400 Hz.
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoomWhoseBlowRisesLeast",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed); }, 1, false, true},
        // Its own envelope now and then strays from its wash's for two blocks running, and the next keeps it again.
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoomWhoseWashDrifts",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed); }, 1, false, true},
        // Struck harder, its ping holds an envelope of its own for a while, its peaks on the wash's partials, none
        // below them where a voice's pitch would lie.
        Starting_Sound{"ARideCymbalStruckHarderFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 22); }, 1, false, true},
        Starting_Sound{"ARideCymbalStruckHarderFarthestAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 22); }, 1, false, true},
        Starting_Sound{"AnotherRideCymbalStruckHarderFarthestAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 7); }, 1, false, true},
        // Farthest off, a run of its strokes' crests lands on the same few periods, each standing 10 dB over the
        // rumble's dips but less than 5 dB above its own level over the rumble, and opens it after its blow.
        Starting_Sound{"ARideCymbalFarthestAwayInARumblingRoomWhoseCrestsRiseOutOfTheRumblesDips",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 21); }, 1, false, true},
        // Its far blow may be heard as voice only in the sixth block of its wash, and the strokes' chance peaks hold on
        // the talk that it opened.
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoomWhoseBlowOpensItLate",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed + 12); }, 1, false, true},
        Starting_Sound{"AWashingMachine", [](auto frames, unsigned seed) { return washing_machine(frames, seed); }, 1},
        // An engine climbs to no formant, and each change of its speed brings new partials.
        Starting_Sound{"AChainsaw", [](auto frames, unsigned seed) { return chainsaw(frames, -25, seed); }, 1},
        Starting_Sound{"AChainsawClose", [](auto frames, unsigned seed) { return chainsaw(frames, -15, seed); }, 1},
        Starting_Sound{"AChainsawInAnOffice", [](auto frames, unsigned seed) { return chainsaw(frames, -35, seed); },
                       1, true},
        // A chainsaw revved slowly climbs a few decibels at full speed, and more in a block now and then, and repeats
        // less while it idles. It may open it at its onset, and neither as it first reaches full speed, where one
        // block of its ripple climbs 7 dB, nor at any later change of speed.
        Starting_Sound{"AChainsawRevvedSlowly",
                       [](auto frames, unsigned seed) { return chainsaw_revved_slowly(frames, -25, seed); }, 1},
        Starting_Sound{"AChainsawRevvedSlowlyClose",
                       [](auto frames, unsigned seed) { return chainsaw_revved_slowly(frames, -10, seed); }, 1},
        Starting_Sound{"AChainsawRevvedSlowlyInAnOffice",
                       [](auto frames, unsigned seed) { return chainsaw_revved_slowly(frames, -40, seed); }, 1, true},
        Starting_Sound{"AChainsawRevvedSlowlyInARumblingRoom",
                       [](auto frames, unsigned seed) { return chainsaw_revved_slowly(frames, -25, seed); }, 1, false,
                       true},
        struck("HammerTwiceASecond", {2, 180, 0.03, -10}),
        struck("HammerTwiceASecondRingingBriefly", {2, 180, 0.015, -10}),
        struck("HammerTwiceASecondFarAway", {2, 180, 0.03, -30}), struck("HammerOnceASecond", {1, 180, 0.03, -10}),
        struck("HammerOnMetal", {3, 900, 0.08, -15}), struck("Footsteps", {1.8, 90, 0.04, -20}),
        struck("FootstepsThatThud", {1.8, 70, 0.025, -20}), struck("KnocksOnADoorFourASecond", {4, 150, 0.015, -12}),
        // Across the room, or in an office, the blows' bursts peak only 20 to 30 dB above the room's noise, and their
        // rings less.
        struck("HammerAcrossTheRoom", {2, 180, 0.03, -55}), struck("HammerOnMetalAcrossTheRoom", {3, 900, 0.08, -55}),
        struck("FootstepsAcrossTheRoom", {1.8, 90, 0.04, -55}),
        struck("FootstepsThatThudAcrossTheRoom", {1.8, 70, 0.025, -55}),
        struck("HammerInAnOffice", {2, 180, 0.03, -45}, true),
        struck("FootstepsInAnOffice", {1.8, 90, 0.04, -45}, true),
        struck("FootstepsThatThudInAnOffice", {1.8, 70, 0.025, -45}, true),
        struck("KnocksOnADoorInAnOffice", {4, 150, 0.015, -40}, true),
        Starting_Sound{"KnockingInAnOffice", [](auto frames, unsigned seed) { return knocking(frames, seed, -45); }, 1,
                       true},
        // The band of a cough climbs to a formant, as a voice's does, but nothing in it repeats with a pitch.
        breathed("Coughs", {1.5, 1, 300, 1800, 0.004, 0.05, -10}),
        breathed("CoughsFarAway", {1.5, 1, 300, 1800, 0.004, 0.05, -30}),
        breathed("DryCoughs", {1.2, 1, 400, 3000, 0.002, 0.03, -12}),
        breathed("AFitOfCoughing", {2, 3, 300, 2000, 0.004, 0.06, -12}),
        // As each of these coughs dies away, the chance peaks of its tail repeat as well as a syllable's do for three
        // blocks running.
        coughs_whose_tail_repeats("CoughsCloseToTheMicrophone", -15),
        coughs_whose_tail_repeats("CoughsAStepAway", -25), coughs_whose_tail_repeats("CoughsTwoStepsAway", -30),
        coughs_whose_tail_repeats("CoughsAFewStepsAway", -35),
        breathed("Sneezes", {2.5, 1, 500, 4000, 0.01, 0.08, -8}),
        breathed("BurstsOfNoiseFrom200Hz", {1.5, 1, 200, 1000, 0.004, 0.05, -15}),
        breathed("BurstsOfNoiseFrom500Hz", {1.5, 1, 500, 2500, 0.004, 0.05, -15}),
        // Each burst's first block, whose 30 ms still hold the quiet before it, is shaped unlike the bursts before it,
        // and the block after its last lies back in the room's noise while its 30 ms still hold the tail.
        Starting_Sound{"LouderBurstsOfNoiseFrom200Hz",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({1.5, 1, 200, 1000, 0.004, 0.05, -8}, frames, seed + 2);
                       },
                       1},
        breathed("SofterBurstsOfNoiseFrom500Hz", {1.5, 1, 500, 2500, 0.004, 0.05, -25}),
        // Chance lifts the loudest 10 ms of one burst 3 dB above those of the first, which it lowered.
        breathed("BurstsOfNoiseFrom200HzAFewStepsAway", {1.5, 1, 200, 1000, 0.004, 0.05, -40}),
        breathed("LouderBurstsOfNoiseFrom500HzInAnOffice", {1.5, 1, 500, 2500, 0.004, 0.05, -8}, true),
        // Coughs across the room, or in an office, stand only 15 to 25 dB above the room's noise.
        breathed("CoughsAcrossTheRoom", {1.5, 1, 300, 1800, 0.004, 0.05, -60}),
        breathed("CoughsInAnOffice", {1.5, 1, 300, 1800, 0.004, 0.05, -50}, true),
        breathed("CoughsInAnOfficeLouder", {1.5, 1, 300, 1800, 0.004, 0.05, -45}, true),
        // In a fit of coughing, or sniffing, the next follows within the hold of the first one's opening.
        // A sneeze's choo bursts out of its drawn breath, louder than the breath was.
        Starting_Sound{"SneezesAfterADrawnBreath",
                       [](auto frames, unsigned seed) { return sneezes(2.5, -16, frames, seed); }, 1},
        Starting_Sound{"SneezesCloseToTheMicrophone",
                       [](auto frames, unsigned seed) { return sneezes(2.5, -12, frames, seed); }, 1},
        Starting_Sound{"SneezesAStepAway",
                       [](auto frames, unsigned seed) { return sneezes(2.5, -20, frames, seed); }, 1},
        // Right at the microphone, the chance peaks of the breath drawn in may repeat as a syllable's do in a block.
        Starting_Sound{"SneezesRightAtTheMicrophone",
                       [](auto frames, unsigned seed) { return sneezes(2.5, -8, frames, seed + 3); }, 1},
        Starting_Sound{"SneezesAcrossTheRoom",
                       [](auto frames, unsigned seed) { return sneezes(2.5, -24, frames, seed); }, 1},
        // Over a rumble a sneeze is new above it and leaves the rumble as it sounded, as a word's breathed onset does;
        // but across the room it never bursts out of the room's noise as a word does.
        Starting_Sound{"SneezesAcrossARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({2.5, 1, 500, 4000, 0.01, 0.08, -45}, frames, seed);
                       },
                       1, false, true},
        // A long breath swells or holds, and never rises at once or dips as a whispered word's syllables do.
        Starting_Sound{"ALongBreathNearTheMicrophone",
                       [](auto frames, unsigned seed) {
                           return long_breath({200, 2500, 0.3, 1, 0.5, -35}, frames, seed);
                       },
                       1},
        Starting_Sound{"ABreathThroughTheNose",
                       [](auto frames, unsigned seed) {
                           return long_breath({500, 4000, 0.4, 0.8, 0.6, -30}, frames, seed);
                       },
                       1},
        // Near the microphone, a breath stands out of the quiet within its first 20 ms, where its level climbs fastest.
        breathed_through_the_nose("ALouderBreathThroughTheNose", -25),
        breathed_through_the_nose("ABreathThroughTheNoseNearTheMicrophone", -20),
        breathed_through_the_nose("ABreathThroughTheNoseRightAtTheMicrophone", -15),
        Starting_Sound{"AYawn",
                       [](auto frames, unsigned seed) {
                           return long_breath({300, 1800, 0.8, 0.5, 1.5, -25}, frames, seed);
                       },
                       1},
        // Out of a rumble a yawn stands out as a burst only some 100 ms after its rise began, and has swelled since.
        Starting_Sound{"AYawnInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return long_breath({300, 1800, 0.8, 0.5, 1.5, -25}, frames, seed);
                       },
                       1, false, true, 3},
        breathed("AFitOfCoughingInAnOffice", {2, 3, 300, 2000, 0.004, 0.06, -45}, true),
        Starting_Sound{"AFitOfCoughingInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({2, 3, 300, 2000, 0.004, 0.06, -30}, frames, seed);
                       },
                       1, false, true},
        // Far away, each cough stands only some 10 dB above the rumble, and cannot die further below its loudest.
        Starting_Sound{"AFitOfCoughingFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({2, 3, 300, 2000, 0.004, 0.06, -45}, frames, seed);
                       },
                       1, false, true},
        // A few steps away each cough comes back within the talk that the first opened, clear of the rumble, shaped as
        // the first within the band but climbing to no formant there.
        Starting_Sound{"AFitOfCoughingAFewStepsAwayInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({2, 3, 300, 2000, 0.004, 0.06, -35}, frames, seed);
                       },
                       1, false, true},
        Starting_Sound{"CoughsAFewStepsAwayInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({1.5, 1, 300, 1800, 0.004, 0.05, -35}, frames, seed + 14);
                       },
                       1, false, true},
        // Each burst's first block, whose 30 ms still hold the rumble before it, is shaped unlike the bursts before it,
        // while the rest of it is shaped as they were.
        Starting_Sound{"BurstsOfNoiseFrom500HzInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({1.5, 1, 500, 2500, 0.004, 0.05, -15}, frames, seed);
                       },
                       1, false, true},
        // Coughs whose band falls away more gently at its edges, in another stretch of the rumble.
        Starting_Sound{"AFitOfCoughingInAnotherRumblingRoom",
                       [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -30, seed); }, 1,
                       false, true, 20},
        // Further away still, a gentle cough stands out of the rumble by little more than the rumble's own swells, and
        // a block or two of it may repeat as well as a voice, with all that the rumble lends them, long after the talk
        // that the first cough opened last heard one.
        Starting_Sound{"AFitOfCoughingFurtherAwayInAnotherRumblingRoom",
                       [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -40, seed + 2); },
                       1, false, true, 3},
        breathed("SniffingInAnOffice", {0.7, 1, 500, 3000, 0.03, 0.04, -40}, true),
        // A sniff comes back a few decibels louder or softer than the last, as chance has its noise.
        breathed("Sniffing", {0.7, 1, 500, 3000, 0.03, 0.04, -40}),
        breathed("SniffingLoudly", {0.7, 1, 500, 3000, 0.03, 0.04, -25}),
        breathed("SniffingLoudlyInAnOffice", {0.7, 1, 500, 3000, 0.03, 0.04, -25}, true),
        // Up close, each sniff's first block is shaped by the quiet before it as none of the sniffs is.
        breathed("SniffingUpClose", {0.7, 1, 500, 3000, 0.03, 0.04, -15}),
        breathed("SniffingRightAtTheMicrophone", {0.7, 1, 500, 3000, 0.03, 0.04, -8}),
        Starting_Sound{"SniffingUpCloseInAnOffice",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({0.7, 1, 500, 3000, 0.03, 0.04, -15}, frames, seed + 2);
                       },
                       1, true},
        // Sniff after sniff may rise a block longer than the first one did, and a later one longer still.
        Starting_Sound{"SniffingFairlyLoudlyInAnotherOffice",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({0.7, 1, 500, 3000, 0.03, 0.04, -28}, frames, seed + 3);
                       },
                       1, true, false, 2},
        Starting_Sound{"SniffingLoudlyInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return breath_bursts({0.7, 1, 500, 3000, 0.03, 0.04, -25}, frames, seed);
                       },
                       1, false, true},
        // Each key that stands out of an office's noise leaves its click in the blocks after it.
        Starting_Sound{"TypingInAnOffice",
                       [](auto frames, unsigned seed) { return room_sounds::typing(frames, -32, seed); }, 1, true},
        // Softer, a key's 10 ms stand out of the noise where the 30 ms around them hardly do.
        Starting_Sound{"SofterTypingInAnotherOffice",
                       [](auto frames, unsigned seed) { return room_sounds::typing(frames, -35, seed); }, 1, true,
                       false, 20},
        Starting_Sound{"EvenSofterTypingInAnotherOffice",
                       [](auto frames, unsigned seed) { return room_sounds::typing(frames, -37, seed); }, 1, true,
                       false, 20},
        // In a rumbling room the rumble hides how the thud of each key dies away.
        Starting_Sound{"SoftTypingInARumblingRoom",
                       [](auto frames, unsigned seed) { return room_sounds::typing(frames, -35, seed); }, 1, false,
                       true, 20},
        // A beep holds its pitch stiller than a voice from its first 50 ms on, and sounds again and again.
        Starting_Sound{
            "APhoneBeepingTwiceEveryThreeSeconds",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -20, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1},
        Starting_Sound{
            "APhoneBeepingInTheNextRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -35, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1},
        // In a rumbling room its beep is read at a period of its own for a few blocks before it settles.
        Starting_Sound{
            "APhoneBeepingInTheNextRoomOfARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -35, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1, false, true, 20},
        // Further off, its beep goes on being read now at that period, now at a multiple of its own, beep after beep.
        Starting_Sound{
            "APhoneBeepingInTheNextRoomOfAnotherRumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -35, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1, false, true},
        Starting_Sound{
            "APhoneBeepingFurtherOffInARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -40, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1, false, true},
        // Far away, the rumble has it read at four periods or more within one beep.
        Starting_Sound{
            "APhoneBeepingFarAwayInARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(frames, -45, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            1, false, true},
        Starting_Sound{
            "APhoneBeepingFourTimesAndPausing",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(
                    frames, -25, seed,
                    {{425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 1.5}});
            },
            1},
        Starting_Sound{
            "APhoneBeepingFourTimesInTheNextRoomOfARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(
                    frames, -35, seed,
                    {{425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 1.5}});
            },
            1, false, true},
        Starting_Sound{
            "APhoneBeepingFourTimesFurtherOffInARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(
                    frames, -40, seed,
                    {{425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 1.5}});
            },
            1, false, true},
        Starting_Sound{
            "APhoneBeepingFourTimesFarAwayInARumblingRoom",
            [](auto frames, unsigned seed) {
                return room_sounds::beeping_phone(
                    frames, -45, seed,
                    {{425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 0.2}, {425, 0.2}, {0, 1.5}});
            },
            1, false, true},
        Starting_Sound{"APhoneBeepingOnceEveryFiveSeconds",
                       [](auto frames, unsigned seed) {
                           return room_sounds::beeping_phone(frames, -25, seed, {{440, 1}, {0, 4}});
                       },
                       1},
        Starting_Sound{"APhoneBeepingOnceEveryFiveSecondsInTheNextRoomOfARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return room_sounds::beeping_phone(frames, -35, seed, {{440, 1}, {0, 4}});
                       },
                       1, false, true},
        Starting_Sound{"APhoneBeepingOnceEveryFiveSecondsAcrossAnOffice",
                       [](auto frames, unsigned seed) {
                           return room_sounds::beeping_phone(frames, -40, seed, {{440, 1}, {0, 4}});
                       },
                       1, true},
        // A phone's tune of three notes and a pause: each note is a bright tone of odd harmonics, and the room's
        // rumble or an office's hum lies under it.
        Starting_Sound{"APhonePlayingATuneInARumblingRoom",
                       [](auto frames, unsigned seed) { return phone_tune(frames, -20, seed); }, 1, false, true},
        Starting_Sound{"APhonePlayingATuneAcrossAnOffice",
                       [](auto frames, unsigned seed) { return phone_tune(frames, -35, seed); }, 1, true},
        Starting_Sound{"ABusyTone",
                       [](auto frames, unsigned seed) {
                           return room_sounds::beeping_phone(frames, -25, seed, {{425, 0.5}, {0, 0.5}});
                       },
                       1},
        Starting_Sound{"ABusyToneInTheNextRoomOfARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return room_sounds::beeping_phone(frames, -35, seed, {{425, 0.5}, {0, 0.5}});
                       },
                       1, false, true},
        // A whistle is a single tone, new as it glides and swells.
        Starting_Sound{"AKettleStartingToWhistle",
                       [](auto frames, unsigned seed) { return kettle_starting_to_whistle(frames, -10, seed); }, 1},
        Starting_Sound{"AKettleStartingToWhistleAcrossTheKitchen",
                       [](auto frames, unsigned seed) { return kettle_starting_to_whistle(frames, -30, seed); }, 1},
        // In a rumbling room its blocks may be read at a period whose partials miss the whistle.
        Starting_Sound{"AKettleStartingToWhistleInARumblingRoom",
                       [](auto frames, unsigned seed) { return kettle_starting_to_whistle(frames, -10, seed); }, 1,
                       false, true, 20},
        // The tone that a drum's burst of noise carries shapes it as a voice's formant would, from the blow on.
        snare("SnareDrumTwiceASecond", {2, -14, 0.06, 190, -12, 0.04}),
        snare("SnareDrumFourTimesASecond", {4, -14, 0.06, 190, -12, 0.04}),
        snare("SnareDrumPlayedSoftly", {3, -34, 0.06, 190, -32, 0.04}),
        snare("SnareDrumTunedHigher", {3, -14, 0.06, 230, -12, 0.04}),
        Starting_Sound{"TypingOnAMechanicalKeyboard",
                       [](auto frames, unsigned seed) { return room_sounds::typing(frames, -15, seed); }, 1},
        Starting_Sound{
            "TypingOnKeysThatBottomOut",
            [](auto frames, unsigned seed) { return room_sounds::typing_that_bottoms_out(frames, -15, seed); }, 1},
        // Wind chimes' tubes, struck again at random, ring together on periods a voice's pitch might have, with an
        // envelope that climbs as far as a vowel's; far away, their rings hardly stand above an office.
        Starting_Sound{"WindChimes", [](auto frames, unsigned seed) { return wind_chimes(frames, -25, seed); }, 1},
        Starting_Sound{"WindChimesFarAwayInAnOffice",
                       [](auto frames, unsigned seed) { return wind_chimes(frames, -40, seed); }, 1, true},
        // In a rumbling room the rumble fills the band below the tubes as loudly as they ring.
        Starting_Sound{"WindChimesFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return wind_chimes(frames, -40, seed); }, 1, false, true},
        // Further away, the office's noise blurs the tubes' tone, and fills the band below them as the rumble does.
        Starting_Sound{"WindChimesFurtherAwayInAnOffice",
                       [](auto frames, unsigned seed) { return wind_chimes(frames, -45, seed); }, 1, true},
        Starting_Sound{"WindChimesFurtherAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return wind_chimes(frames, -45, seed); }, 1, false, true},
        // A bowl struck far away rings on, new to the floor for most of a second and swelling back as its modes beat;
        // the room's noise hides all but its partials. It may open it at its blow, and only for that opening's hold.
        Starting_Sound{"ASingingBowlFarAwayInAnOffice",
                       [](auto frames, unsigned seed) { return singing_bowl(frames, -40, seed); }, 1, true},
        Starting_Sound{"ASingingBowlFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return singing_bowl(frames, -40, seed); }, 1, false, true},
        // A larger gong, struck again after four seconds: its first readings may fall on a third of its period, and its
        // half is read 1% off for a block or two while the periods still settle.
        Starting_Sound{"ALargerGongReadOffItsPeriod",
                       [](auto frames, unsigned seed) { return large_gong(frames, -25, seed + 2); }, 2, false, false, 2},
        Starting_Sound{"ALargerGongFarAway",
                       [](auto frames, unsigned seed) { return large_gong(frames, -35, seed + 2); }, 2},
        Starting_Sound{"ALargerGongAcrossTheRoom",
                       [](auto frames, unsigned seed) { return large_gong(frames, -40, seed + 2); }, 2},
        // Another larger gong, whose ring is read at a third of its period, then at its half, while the periods still
        // settle; struck hard, a beat leaves one of its partials alone for a block, a single sine.
        Starting_Sound{"ALargerGongReadAtHalfItsPeriod",
                       [](auto frames, unsigned seed) { return large_gong(frames, -25, seed + 3); }, 2},
        Starting_Sound{"ALargerGongStruckHard",
                       [](auto frames, unsigned seed) { return large_gong(frames, -8, seed + 3); }, 2},
        // The same gong in an office: the room's noise, read by chance at a period just before the blow, is none of
        // the ring's, and the ring's periods come in the first 80 ms out of the room's noise; further away, its half
        // is read a little off between two astray blocks while the periods still settle.
        Starting_Sound{"ALargerGongStruckInAnOffice",
                       [](auto frames, unsigned seed) { return large_gong(frames, -25, seed + 3); }, 2, true, false,
                       3},
        Starting_Sound{"ALargerGongFurtherAwayInAnOffice",
                       [](auto frames, unsigned seed) { return large_gong(frames, -30, seed + 3); }, 2, true, false,
                       3},
        Starting_Sound{"ALargerGongFarAwayReadOffItsHalf",
                       [](auto frames, unsigned seed) { return large_gong(frames, -35, seed + 3); }, 2, false, false,
                       5},
        // Across the room it is read for a few blocks, while its periods settle, at a period of none of its partials,
        // then back at its own.
        Starting_Sound{"AnotherLargerGongAcrossTheRoom",
                       [](auto frames, unsigned seed) { return large_gong(frames, -40, seed + 3); }, 2, false, false,
                       12},
        // Heard far away, or across an office or a rumbling room, a gong's ring is a far wash, whose peaks the room's
        // noise hides below 400 Hz.
        Starting_Sound{"AnotherLargerGongFarAway",
                       [](auto frames, unsigned seed) { return large_gong(frames, -45, seed + 3); }, 2},
        Starting_Sound{"AnotherLargerGongAcrossAnOffice",
                       [](auto frames, unsigned seed) { return large_gong(frames, -40, seed + 3); }, 2, true},
        Starting_Sound{"AGongFarAcrossAnOffice",
                       [](auto frames, unsigned seed) { return gong(frames, -45, seed + 3); }, 2, true},
        Starting_Sound{"AGongAcrossARumblingRoom",
                       [](auto frames, unsigned seed) { return gong(frames, -30, seed + 2); }, 2, false, true, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct Loop_After_Quiet : testing::TestWithParam<Starting_Sound> {};

/// A loop's sounds come back on every beat at the pitch and the level they had: it may open it at its first beat,
/// whose sound is new, but never again, and it holds it open no longer than that opening's hold.
TEST_P(Loop_After_Quiet, OpensItOnlyAtItsFirstBeat) {
    constexpr int first_beat_blocks = 30;
    constexpr int silent_from_blocks = 200;
    long openings = 0;
    int most_talking_late = 0;
    capture_after_quiet(GetParam(), [&](const Recording_Connection& connection, int from, int to) {
        const long opened = changes_between(connection, TALK_STATUS_TALKING, 0, to);
        const int talking_late = blocks_talking(connection, from + silent_from_blocks, to);
        openings += opened;
        most_talking_late = std::max(most_talking_late, talking_late);
        EXPECT_LE(opened, 1);
        EXPECT_FALSE(opens_between(connection, from + first_beat_blocks, to)) << "opened after its first beat";
        EXPECT_EQ(talking_late, 0) << "held open";
    });
    RecordProperty("Openings", std::to_string(openings));
    RecordProperty("MostBlocksTalkingLate", std::to_string(most_talking_late));
}

// Farthest across an office, a ride's first stroke may open it through a lone block and the blocks that it holds, as a
// blow does, before any voice has been heard: that is its only opening, and no later stroke may open it in its place.
TEST(Loop_After_Quiet_Take, ARideCymbalFarthestAcrossAnOfficeOpensItOnlyAtItsFirstStroke) {
    Samples sound = office(second, 4);
    const int from = blocks_of(sound);
    const Samples made = ride_cymbal(sound_seconds * second, -45, 13);
    append(sound, mixed(made, office(made.size(), 4)));
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    EXPECT_LE(changes_between(rig.connection, TALK_STATUS_TALKING, 0, blocks_of(sound)), 1);
    EXPECT_FALSE(opens_between(rig.connection, from + 30, blocks_of(sound))) << "opened after its first stroke";
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Loop_After_Quiet,
    testing::Values(
        // A drum machine's kick buzzes at one pitch and one level, stops, and comes back on the next beat.
        Starting_Sound{"ADrumMachine",
                       [](auto frames, unsigned seed) {
                           return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), -6);
                       },
                       1},
        Starting_Sound{"ADrumMachineFarAway",
                       [](auto frames, unsigned seed) {
                           return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), -35);
                       },
                       1},
        Starting_Sound{"ADrumMachineInAnOffice",
                       [](auto frames, unsigned seed) {
                           return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), -20);
                       },
                       1, true},
        // In a rumbling room the rumble heaves the level of the kick's buzz by a few decibels.
        Starting_Sound{"ADrumMachineInARumblingRoom",
                       [](auto frames, unsigned seed) {
                           return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), -35);
                       },
                       1, false, true, 4},
        Starting_Sound{"ADrumMachineInAnotherRumblingRoom",
                       [](auto frames, unsigned seed) {
                           return room_sounds::at_peak(room_sounds::drum_machine(frames, seed), -35);
                       },
                       1, false, true, 21},
        // Over the band's chord and bass, the kick's blocks are read at one or another of the chord's periods.
        Starting_Sound{"ABandPlaying",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -8, seed); }, 1},
        Starting_Sound{"ABandPlayingFarAway",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -23, seed); }, 1},
        Starting_Sound{"ABandPlayingInAnOffice",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -15, seed); }, 1,
                       true},
        // Further away, its bass comes back to each note new again at every turn of the loop, and one block of it may
        // climb to a formant by chance.
        Starting_Sound{"ABandPlayingFurtherAway",
                       [](auto frames, unsigned seed) { return room_sounds::band_playing(frames, -40, seed); }, 1},
        // A ride cymbal's strokes come back some three times a second on the same few partials, over the wash that
        // the strokes before them left.
        Starting_Sound{"ARideCymbal", [](auto frames, unsigned seed) { return ride_cymbal(frames, -30, seed + 8); }, 1},
        Starting_Sound{"ARideCymbalLoudly",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 9); }, 1},
        Starting_Sound{"ARideCymbalLoudlyInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 7); }, 1, true},
        // Most of its later strokes rise only 3-4 dB out of the wash that the strokes before them built, and ring on
        // periods that its blocks seldom repeated on before.
        Starting_Sound{"ARideCymbalLoudlyStruckOnItsWash",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 21); }, 1},
        Starting_Sound{"ARideCymbalLoudlyStruckOnItsWashInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 22); }, 1, true},
        Starting_Sound{"ARideCymbalLoudlyStruckOnItsWashInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 21); }, 1, false, true},
        // A stroke's ping may take one block away from the wash's envelope, which the next keeps again.
        Starting_Sound{"ARideCymbalLoudlyWhosePingLeavesItsWashForABlock",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 22); }, 1},
        // Far away, this ride's strokes now and then rise above the loudest of its wash, and two of its partials beat
        // 50 times a second, so that every other 10 ms dips 8 dB.
        Starting_Sound{"ARideCymbalFarAwayWhosePartialsBeat",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -45, seed + 5); }, 1},
        // Far away in a rumbling room, one block of its first stroke may be heard as voice, opening nothing; the
        // stroke after it rings out of the wash 300 ms later, nearly all new at the period that the first was read at.
        Starting_Sound{"ARideCymbalFarAwayInARumblingRoomWhoseFirstStrokeOpensNothing",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -40, seed); }, 1, false, true},
        // Its pings repeat at up to 0.75 for the first second of its wash, as strongly as a voiced syllable does.
        Starting_Sound{"ARideCymbalLoudlyWhosePingsRepeatStrongly",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 24); }, 1},
        Starting_Sound{"ARideCymbalLoudlyWhosePingsRepeatStronglyInAnOffice",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 24); }, 1, true},
        Starting_Sound{"ARideCymbalLoudlyWhosePingsRepeatStronglyInARumblingRoom",
                       [](auto frames, unsigned seed) { return ride_cymbal(frames, -15, seed + 24); }, 1, false, true},
        // A phone's tune comes back round after round; far away, only 20 dB above a rumbling room, whose rush the
        // whitening leaves in each of its notes.
        Starting_Sound{"APhonePlayingATuneFarAwayInARumblingRoom",
                       [](auto frames, unsigned seed) { return phone_tune(frames, -35, seed); }, 1, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

/// A body struck again and again, whose partials ring on for seconds between its blows.
struct Slow_Ring {
    const char* name;
    std::function<Samples(std::size_t frames, unsigned seed)> make;
    double blows_apart_seconds;
    bool in_an_office = false;
    /// Whether each blow after the first rises out of its ring at the ring's own partials, as a bowl's does, and so
    /// opens nothing.
    bool struck_again_on_its_ring = false;
};

std::ostream& operator<<(std::ostream& stream, const Slow_Ring& ring) {
    return stream << ring.name;
}

struct Slow_Ring_After_Quiet : testing::TestWithParam<Slow_Ring> {};

/// Two modes a hertz or two apart beat as they ring, swelling and sinking by 20 dB, but they hold their frequencies
/// and only die away. A blow may open it, as its partials rise anew out of their ring, for as long as that opening's
/// hold; the ring never holds it open. A bowl struck again rises out of its ring at the ring's own partials, and opens
/// nothing.
TEST_P(Slow_Ring_After_Quiet, NeverHoldsItOpenBetweenItsBlows) {
    const Slow_Ring& ring = GetParam();
    constexpr double first_blow_seconds = 0.05;
    constexpr double rung_seconds = 1.8;
    const auto blows_apart = static_cast<int>(std::lround(ring.blows_apart_seconds * 100));
    const auto blows = static_cast<long>(std::ceil((sound_seconds - first_blow_seconds) / ring.blows_apart_seconds));
    long openings = 0;
    int most_talking_late = 0;
    for (const unsigned seed : {1u, 2u}) {
        for (const double quiet_seconds : {1.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << ring.name << " after " << quiet_seconds << " s, seed " << seed);
            const auto room = [&](std::size_t frames) {
                return ring.in_an_office ? test::pink_noise(frames, -65, seed) : quiet_room(frames, seed);
            };
            Samples sound = room(static_cast<std::size_t>(quiet_seconds * second));
            const int from = blocks_of(sound);
            append(sound, mixed(ring.make(sound_seconds * second, seed), room(sound_seconds * second)));
            const int to = blocks_of(sound);
            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const Recording_Connection& connection = rig.connection;
            const long opened = changes_between(connection, TALK_STATUS_TALKING, 0, to);
            int talking_late = 0;
            for (int blow = from + static_cast<int>(first_blow_seconds * 100); blow < to; blow += blows_apart) {
                talking_late += blocks_talking(connection, std::min(to, blow + static_cast<int>(rung_seconds * 100)),
                                               std::min(to, blow + blows_apart));
            }
            openings += opened;
            most_talking_late = std::max(most_talking_late, talking_late);
            EXPECT_LE(opened, ring.struck_again_on_its_ring ? 1 : blows);
            EXPECT_EQ(talking_late, 0) << "held open by the ring";
        }
    }
    RecordProperty("Openings", std::to_string(openings));
    RecordProperty("MostBlocksTalkingLate", std::to_string(most_talking_late));
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Slow_Ring_After_Quiet,
    testing::Values(
        Slow_Ring{"ASingingBowl", [](auto frames, unsigned seed) { return singing_bowl(frames, -15, seed); }, 5, false,
                  true},
        Slow_Ring{"ASingingBowlNearby", [](auto frames, unsigned seed) { return singing_bowl(frames, -5, seed); }, 5,
                  false, true},
        Slow_Ring{"ASingingBowlFarAway", [](auto frames, unsigned seed) { return singing_bowl(frames, -35, seed); }, 5,
                  false, true},
        Slow_Ring{"ASingingBowlInAnOffice", [](auto frames, unsigned seed) { return singing_bowl(frames, -25, seed); },
                  5, true},
        Slow_Ring{"AGong", [](auto frames, unsigned seed) { return gong(frames, -20, seed); }, 4},
        Slow_Ring{"AGongFarAway", [](auto frames, unsigned seed) { return gong(frames, -35, seed); }, 4},
        Slow_Ring{"AGongInAnOffice", [](auto frames, unsigned seed) { return gong(frames, -25, seed); }, 4, true},
        Slow_Ring{"ALargerGong", [](auto frames, unsigned seed) { return large_gong(frames, -30, seed); }, 4},
        // Its first blocks are read at periods of the blow's own, and its upper partials, which come as they swell,
        // at one more; struck again, it rises out of its ring at the ring's own partials.
        Slow_Ring{"ALargerGongNearby", [](auto frames, unsigned seed) { return large_gong(frames, -10, seed); }, 4,
                  false, true},
        Slow_Ring{"ALargerGongInAnOffice", [](auto frames, unsigned seed) { return large_gong(frames, -40, seed); }, 4,
                  true, true},
        Slow_Ring{"ABell", [](auto frames, unsigned seed) { return bell(frames, -10, seed); }, 2, false, true},
        Slow_Ring{"ABellFarAway", [](auto frames, unsigned seed) { return bell(frames, -25, seed); }, 2, false, true},
        // Softer, across a quiet room or an office: each blow after the first rings on at the note of the first.
        Slow_Ring{"ABellAcrossTheRoom", [](auto frames, unsigned seed) { return bell(frames, -40, seed); }, 2, false,
                  true},
        Slow_Ring{"ABellAcrossAnOffice", [](auto frames, unsigned seed) { return bell(frames, -35, seed); }, 2, true,
                  true},
        Slow_Ring{"ABellFarAwayInAnOffice", [](auto frames, unsigned seed) { return bell(frames, -30, seed); }, 2, true,
                  true},
        Slow_Ring{"ALowPianoChord", [](auto frames, unsigned seed) { return low_piano_chord(frames, -30, seed); }, 2,
                  false, true},
        Slow_Ring{"ALowPianoChordInAnOffice",
                  [](auto frames, unsigned seed) { return low_piano_chord(frames, -25, seed); }, 2, true, true},
        Slow_Ring{"ABellInAnOffice", [](auto frames, unsigned seed) { return bell(frames, -10, seed); }, 2, true,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

/// A sound that the detector keeps shut, and how much of it sounds before a word.
struct Sound_Before_A_Word {
    const char* name;
    std::function<Samples(std::size_t frames, unsigned seed)> make;
    double seconds;
    /// A word that waits for its syllable after the sound, or none: one whose onset has the sound's spectral
    /// envelope, or whose breathed onset the room's rumble hides.
    const char* word_shaped_alike = nullptr;
    /// The room that the sound and the word are heard in: the quiet room unless said.
    std::function<Samples(std::size_t frames, unsigned seed)> room = quiet_room;
};

std::ostream& operator<<(std::ostream& stream, const Sound_Before_A_Word& sound) {
    return stream << sound.name;
}

struct Word_After_A_Sound : testing::TestWithParam<Sound_Before_A_Word> {};

/// A word said after a sound, and the voice that says it.
struct Word_Said_After {
    const char* text;
    const char* voice;

    /// The word at -20 dBFS, as a talker near the microphone says it.
    Samples said() const { return test::at_level(test::synthetic_speech(text, second, voice), -20); }
};

/// Four words whose onsets differ (a breathed /h/, a glide, a nasal, a /w/), in three voices.
constexpr std::array words_said_after{Word_Said_After{"Hello, are you there?", "en"}, Word_Said_After{"Yes.", "en"},
                                      Word_Said_After{"No.", "en+m3"}, Word_Said_After{"What was that?", "en+f3"}};

using Room = std::function<Samples(std::size_t frames, unsigned seed)>;

/// Blocks to open for the word said after the room alone, or after the sound and the gap.
std::optional<int> blocks_to_open_word(const Samples& word, const Sound_Before_A_Word* before, double gap_seconds,
                                       const Room& room = quiet_room) {
    Samples sound = room(second, 3);
    if (before != nullptr) {
        const auto frames = static_cast<std::size_t>(before->seconds * second);
        append(sound, mixed(before->make(frames, 11), room(frames, 4)));
        append(sound, room(static_cast<std::size_t>(gap_seconds * second), 6));
    }
    const int from = blocks_of(sound);
    append(sound, mixed(word, room(word.size(), 5)));
    append(sound, room(second / 2, 7));
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    if (before != nullptr) {
        EXPECT_FALSE(opens_between(rig.connection, 0, from)) << "the sound opened it";
    }
    return blocks_to_open(rig.connection, from);
}

/// Says each word after the sound at each gap and expects it to open no more than two blocks later than it does in
/// the reference (`when`: the word alone, or long after the sound), skipping the word shaped as the sound. Records the
/// most blocks later.
void expect_words_open_in_time(const Sound_Before_A_Word& before, std::initializer_list<double> gaps, const char* when,
                               const std::function<std::optional<int>(const Samples&)>& reference) {
    int most_later = 0;
    for (const Word_Said_After& word : words_said_after) {
        if (before.word_shaped_alike != nullptr && std::string(word.text) == before.word_shaped_alike) continue;
        const Samples said = word.said();
        const auto in_reference = reference(said);
        ASSERT_TRUE(in_reference) << word.voice << " '" << word.text << "' never opened " << when;
        for (const double gap : gaps) {
            SCOPED_TRACE(testing::Message()
                         << word.voice << " '" << word.text << "' " << gap << " s after " << before.name);
            const auto blocks = blocks_to_open_word(said, &before, gap, before.room);
            ASSERT_TRUE(blocks) << "never opened";
            most_later = std::max(most_later, *blocks - *in_reference);
            EXPECT_LE(*blocks, *in_reference + 2) << when << " it opens at " << *in_reference;
        }
    }
    testing::Test::RecordProperty("MostBlocksLater", most_later);
}

/// What keeps a sound shut must not hold back the word said just after it: each block later is 10 ms of the word that
/// never goes out. A word opens as soon after the sound as it does alone, or a block or two later, however soon after
/// it is said. Only a word whose onset is shaped as the sound was waits for its syllable: the breathed onset of
/// "hello" after a cough, or the glide of "yes", a single low resonance below 2 kHz, after the thuds of keys.
TEST_P(Word_After_A_Sound, OpensItAsSoonAsTheWordAlone) {
    const Sound_Before_A_Word& before = GetParam();
    expect_words_open_in_time(before, {0.0, 0.05, 0.15, 0.4}, "alone", [&before](const Samples& said) {
        return blocks_to_open_word(said, nullptr, 0, before.room);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_After_A_Sound,
    testing::Values(
        Sound_Before_A_Word{"Cough",
                            [](auto frames, unsigned seed) {
                                return breath_bursts({1.5, 1, 300, 1800, 0.004, 0.05, -10}, frames, seed);
                            },
                            0.6, "Hello, are you there?"},
        Sound_Before_A_Word{"KnocksOnATable", [](auto frames, unsigned seed) { return knocking(frames, seed, -30); },
                            0.6},
        Sound_Before_A_Word{"ASnareDrumStruckAcrossTheRoom",
                            [](auto frames, unsigned seed) {
                                return snare_hits({2, -44, 0.06, 190, -42, 0.04}, frames, seed);
                            },
                            0.4},
        Sound_Before_A_Word{"Typing", [](auto frames, unsigned seed) { return room_sounds::typing(frames, -35, seed); },
                            0.6, "Yes."},
        Sound_Before_A_Word{
            "TypingOnKeysThatBottomOut",
            [](auto frames, unsigned seed) { return room_sounds::typing_that_bottoms_out(frames, -35, seed); }, 0.6},
        Sound_Before_A_Word{"PinkNoiseStarting",
                            [](auto frames, unsigned seed) { return test::pink_noise(frames, -50, seed); }, 0.1},
        // The rumble hides a hammer's ring on metal as it dies, and the nasal of "no" said at once after it rises out
        // of the room's noise rather than out of the ring, so is not taken for the hammer struck again. The rumble
        // hides the breathed onset of "hello", which may wait for its vowel there, after the sound or alone.
        Sound_Before_A_Word{"AHammerOnMetalInARumblingRoom",
                            [](auto frames, unsigned seed) {
                                return ringing_blows({3, 900, 0.08, -30}, frames, seed);
                            },
                            0.6, "Hello, are you there?", rumbling_room},
        // A low timpani's ring still sounds some 18 dB above the room's noise as a word is said at once after it. The
        // nasal of "no" rises out of that ring, and the whitening takes less from it than from the ring, though its
        // vowel deepens it from block to block: a sound over the ring, not the drum struck again. As after the hammer,
        // "hello" waits for its vowel there.
        Sound_Before_A_Word{"ATimpaniTunedLowInARumblingRoom",
                            [](auto frames, unsigned seed) { return timpani(-35, frames, seed, 98, 1.2); }, 0.6,
                            "Hello, are you there?", rumbling_room}),
    [](const auto& info) { return std::string(info.param.name); });

/// A room whose steady noise a word is said in.
struct Noisy_Room {
    const char* name;
    Room make;
};

std::ostream& operator<<(std::ostream& stream, const Noisy_Room& room) {
    return stream << room.name;
}

struct Word_In_A_Noisy_Room : testing::TestWithParam<Noisy_Room> {};

/// A room's steady noise masks a word's onset no more than the quiet room's hiss does: each word said alone in it opens
/// no more than two blocks later than in the quiet room. A rumble fills the band below a voice's and hides what shapes
/// the breathed onset of "hello", which is new above the rumble all over, as a noise that starts there would be; but
/// the rumble goes on in its own band as it sounded.
TEST_P(Word_In_A_Noisy_Room, OpensItAsSoonAsInTheQuietRoom) {
    int most_later = 0;
    for (const Word_Said_After& word : words_said_after) {
        SCOPED_TRACE(testing::Message() << word.voice << " '" << word.text << "' in " << GetParam().name);
        const Samples said = word.said();
        const auto in_quiet = blocks_to_open_word(said, nullptr, 0);
        ASSERT_TRUE(in_quiet) << "never opened in the quiet room";
        const auto in_the_room = blocks_to_open_word(said, nullptr, 0, GetParam().make);
        ASSERT_TRUE(in_the_room) << "never opened";
        most_later = std::max(most_later, *in_the_room - *in_quiet);
        EXPECT_LE(*in_the_room, *in_quiet + 2) << "in the quiet room it opens at " << *in_quiet;
    }
    RecordProperty("MostBlocksLater", most_later);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_In_A_Noisy_Room,
    testing::Values(
        Noisy_Room{"AnOffice", [](auto frames, unsigned seed) { return test::pink_noise(frames, -65, seed); }},
        Noisy_Room{"ARumblingRoom", [](auto frames, unsigned seed) { return test::brown_noise(frames, -55, seed); }},
        Noisy_Room{"ARoomRumblingLouder",
                   [](auto frames, unsigned seed) { return test::brown_noise(frames, -50, seed); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct Word_Into_A_Ring : testing::TestWithParam<Sound_Before_A_Word> {};

/// A blow's ring only dies away, but a word said into it, before it has died, swells or holds from its first syllable
/// on. The ring must hold it back no more than the blow itself does: "yes", whose vowel comes at once, opens as soon
/// as it does once the ring has died, 0.4 s later, or a block or two later, even where it begins within a tenth of a
/// second of the blow. A nasal that begins a word, as in "no",
/// holds as still as the ring of a kick or a hammer and waits for its vowel, as does a word begun under a ring louder
/// than its onset.
TEST_P(Word_Into_A_Ring, OpensItAsSoonAsOnceTheRingHasDied) {
    const Sound_Before_A_Word& before = GetParam();
    const Samples said = test::at_level(test::synthetic_speech("Yes.", second), -20);
    const auto once_died = blocks_to_open_word(said, &before, 0.4, before.room);
    ASSERT_TRUE(once_died) << "'Yes.' never opened once the ring had died";
    const auto into_it = blocks_to_open_word(said, &before, 0, before.room);
    ASSERT_TRUE(into_it) << "'Yes.' said into the ring never opened";
    RecordProperty("BlocksLater", *into_it - *once_died);
    EXPECT_LE(*into_it, *once_died + 2) << "once the ring has died it opens at " << *once_died;
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Into_A_Ring,
    testing::Values(Sound_Before_A_Word{"ASnareDrumStruckClose",
                                        [](auto frames, unsigned seed) {
                                            return snare_hits({2, -14, 0.06, 190, -12, 0.04}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"AFloorTom",
                                        [](auto frames, unsigned seed) {
                                            return drumming({2, 85, 85, 0.15, -26}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"AHammer",
                                        [](auto frames, unsigned seed) {
                                            return ringing_blows({2, 180, 0.03, -10}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"ATom",
                                        [](auto frames, unsigned seed) {
                                            return drumming({2, 110, 110, 0.25, -20, 0.3}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"ATomStruck80msBeforeTheWord",
                                        [](auto frames, unsigned seed) {
                                            return drumming({2, 110, 110, 0.25, -20, 0.3}, frames, seed);
                                        },
                                        0.63},
                    Sound_Before_A_Word{"ATomRolledFourTimesASecond",
                                        [](auto frames, unsigned seed) {
                                            return drumming({4, 110, 110, 0.25, -22, 0.3}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"AKickThatRingsLong",
                                        [](auto frames, unsigned seed) {
                                            return drumming({2, 150, 50, 0.2, -20}, frames, seed);
                                        },
                                        0.6},
                    Sound_Before_A_Word{"AKickStruck70msBeforeTheWord",
                                        [](auto frames, unsigned seed) {
                                            return drumming({2, 150, 50, 0.2, -20}, frames, seed);
                                        },
                                        0.62},
                    Sound_Before_A_Word{"ALowPianoNote",
                                        [](auto frames, unsigned seed) {
                                            return string_notes({1, 82, 0.8, -15}, frames, seed);
                                        },
                                        0.6},
                    // Its notes' many partials bear no whole ratio to one another, as a struck body's modes do.
                    Sound_Before_A_Word{"ALowPianoChord",
                                        [](auto frames, unsigned seed) { return low_piano_chord(frames, -25, seed); },
                                        0.6}),
    [](const auto& info) { return std::string(info.param.name); });

/// Blocks to open for the word said after a second of the quiet room, then the sound or as long of the room alone,
/// then the gap; 0 where it is still talking as the word begins.
/// The sound is heard in this room, the quiet room unless said.
std::optional<int> blocks_to_open_after(const Samples& word, const Sound_Before_A_Word& before, bool sounded,
                                        double gap_seconds,
                                        const std::function<Samples(std::size_t, unsigned)>& room = quiet_room) {
    const auto frames = static_cast<std::size_t>(before.seconds * second);
    Samples sound = room(second, 3);
    append(sound, sounded ? mixed(before.make(frames, 11), room(frames, 4)) : room(frames, 4));
    append(sound, room(static_cast<std::size_t>(gap_seconds * second), 6));
    const int from = blocks_of(sound);
    append(sound, mixed(word, room(word.size(), 5)));
    append(sound, room(second / 2, 7));
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    if (status_after(rig.connection, from) == TALK_STATUS_TALKING) return 0;
    return blocks_to_open(rig.connection, from);
}

/// Says the word at each gap after the sound, and after as long of the room alone, and expects it to open no more than
/// two blocks later than after the room alone; keeps the most blocks later.
void expect_opens_as_after_the_room_alone(const Samples& said, const Sound_Before_A_Word& before,
                                          const std::vector<double>& gaps, int& most_later,
                                          const std::function<Samples(std::size_t, unsigned)>& room = quiet_room) {
    for (const double gap : gaps) {
        SCOPED_TRACE(testing::Message() << gap << " s after " << before.name);
        const auto alone = blocks_to_open_after(said, before, false, gap, room);
        ASSERT_TRUE(alone) << "never opened after the room alone";
        const auto after = blocks_to_open_after(said, before, true, gap, room);
        ASSERT_TRUE(after) << "never opened, though it opens at " << *alone << " after the room alone";
        most_later = std::max(most_later, *after - *alone);
        EXPECT_LE(*after, *alone + 2) << "after the room alone it opens at " << *alone;
    }
}

/// A bright ring heard before a word, and the gaps after it at which the word is said.
struct Ring_Before_A_Hiss {
    Sound_Before_A_Word ring;
    std::vector<double> gaps;
};

std::ostream& operator<<(std::ostream& stream, const Ring_Before_A_Hiss& before) {
    return stream << before.ring.name;
}

struct Hiss_After_A_Ring : testing::TestWithParam<std::tuple<Ring_Before_A_Hiss, const char*>> {};

/// The hiss that begins a word is as bright as a clink or a cymbal, and rises at once as they do, but what a bright
/// ring leaves behind must not hold it back: "seven", "sixty" and "sorry", and "yes", said as the ring is cut off,
/// 0.4 s after it or 2 s after it, open no more than two blocks later than the same word at the same moment after the
/// room alone. Each block later is 10 ms of the word that never goes out. Nor must what a clap, a knock, a fit of
/// coughing or a hammer's blow leaves behind, loud or across the room, 0.4, 1 or 2 s after it: the hiss is shaped
/// within the band analysed as they were, but it is brighter, and they have long fallen silent.
TEST_P(Hiss_After_A_Ring, OpensItAsSoonAsAfterTheRoomAlone) {
    const auto& [before, voice] = GetParam();
    int most_later = 0;
    for (const char* text : {"seven", "sixty", "sorry", "Yes."}) {
        SCOPED_TRACE(testing::Message() << voice << " '" << text << "'");
        expect_opens_as_after_the_room_alone(test::at_level(test::synthetic_speech(text, second, voice), -20),
                                             before.ring, before.gaps, most_later);
    }
    RecordProperty("MostBlocksLater", most_later);
}

/// A clink at -20 dBFS that is cut off at once still sounds in the 30 ms analysed as the word begins, and its tail is
/// left to hold the hiss back: the word said at once after it is left out here. So is the word said 0.4 s after a clap
/// at -6 dBFS, into the last of its room's tail.
INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Hiss_After_A_Ring,
    testing::Combine(
        testing::Values(
            Ring_Before_A_Hiss{
                {"CutleryClinking", [](auto frames, unsigned seed) { return cutlery_clinking(frames, -20, seed); }, 1},
                {0.4, 2}},
            Ring_Before_A_Hiss{{"CutleryClinkingAcrossTheRoom",
                                [](auto frames, unsigned seed) { return cutlery_clinking(frames, -40, seed); }, 1},
                               {0, 0.4, 2}},
            Ring_Before_A_Hiss{
                {"ACymbalCrash", [](auto frames, unsigned seed) { return cymbal_crashes(frames, -30, seed); }, 1},
                {0, 0.4, 2}},
            Ring_Before_A_Hiss{{"ACymbalCrashAcrossTheRoom",
                                [](auto frames, unsigned seed) { return cymbal_crashes(frames, -40, seed); }, 1},
                               {0, 0.4, 2}},
            Ring_Before_A_Hiss{{"AClap", [](auto frames, unsigned seed) { return claps(frames, 1, true, seed); }, 1},
                               {1, 2}},
            Ring_Before_A_Hiss{
                {"AClapAcrossTheRoom", [](auto frames, unsigned seed) { return claps(frames, 1, true, seed, -20); }, 1},
                {0.4, 1, 2}},
            Ring_Before_A_Hiss{{"Knocking", [](auto frames, unsigned seed) { return knocking(frames, seed); }, 1},
                               {0.4, 1, 2}},
            Ring_Before_A_Hiss{
                {"KnocksOnATable", [](auto frames, unsigned seed) { return knocking(frames, seed, -30); }, 1},
                {0.4, 1, 2}},
            Ring_Before_A_Hiss{
                {"AFitOfCoughing",
                 [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -12, seed); }, 1},
                {0.4, 1, 2}},
            Ring_Before_A_Hiss{
                {"AFitOfCoughingAcrossTheRoom",
                 [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -30, seed); }, 1},
                {0.4, 1, 2}},
            Ring_Before_A_Hiss{
                {"AHammer", [](auto frames, unsigned seed) { return ringing_blows({2, 400, 0.03, -10}, frames, seed); },
                 1},
                {0.4, 1, 2}},
            Ring_Before_A_Hiss{
                {"AHammerAcrossTheRoom",
                 [](auto frames, unsigned seed) { return ringing_blows({2, 400, 0.03, -30}, frames, seed); }, 1},
                {0.4, 1, 2}}),
        testing::Values("en", "en+m3")),
    [](const auto& info) {
        std::string voice = std::get<1>(info.param);
        std::ranges::replace(voice, '+', '_');
        return std::string(std::get<0>(info.param).ring.name) + "_" + voice;
    });

/// A short sound heard before a word said in a voice that repeats faintly or not at all, the room it is heard in, and
/// the gaps after it at which the word is said.
struct Sound_Before_A_Hard_Voice {
    Sound_Before_A_Word sound;
    bool in_an_office = false;
    std::vector<double> gaps;
};

std::ostream& operator<<(std::ostream& stream, const Sound_Before_A_Hard_Voice& before) {
    return stream << before.sound.name;
}

/// A voice, and the pitch it speaks at, or its own.
struct Hard_Voice {
    const char* name;
    const char* voice;
    std::optional<int> pitch;
};

std::ostream& operator<<(std::ostream& stream, const Hard_Voice& voice) {
    return stream << voice.name;
}

struct Hard_Voice_After_A_Sound : testing::TestWithParam<std::tuple<Sound_Before_A_Hard_Voice, Hard_Voice>> {};

/// A whispered word is breath from its first block to its last, shaped within the band analysed much as a cough or
/// the tail of a clap in a room is, and it never becomes a voiced syllable; the breathed onset of a word said in a deep
/// or a creaky voice becomes one late. What such a sound leaves remembered must not shut them out: "hello", "hey" and
/// "seven", whispered or said so 0.4 or 1 s after it, open no more than two blocks later than the same word at the same
/// moment after the room alone. A cough rises within a block or two to about its loudest, and comes back so; a word's
/// breathed onset rises out of the room's noise from far below that, block after block, and is far less bright than a
/// clap. A run of knocks is remembered as breath that had not died away, and the hiss of "seven" said a second after
/// it is many times as bright as the knocks. A fan or a noise that sounded on for a second and stopped has gone as soon
/// as it has fallen silent, and the word said 0.4 s later is as new as after the room alone.
TEST_P(Hard_Voice_After_A_Sound, OpensItAsSoonAsAfterTheRoomAlone) {
    const auto& [before, voice] = GetParam();
    const auto room = [&before](std::size_t frames, unsigned seed) {
        return before.in_an_office ? test::pink_noise(frames, -65, seed) : quiet_room(frames, seed);
    };
    int most_later = 0;
    for (const char* text : {"hello", "hey", "seven"}) {
        SCOPED_TRACE(testing::Message() << voice.name << " '" << text << "'");
        expect_opens_as_after_the_room_alone(
            test::at_level(test::synthetic_speech(text, second, voice.voice, voice.pitch), -20), before.sound,
            before.gaps, most_later, room);
    }
    RecordProperty("MostBlocksLater", most_later);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Hard_Voice_After_A_Sound,
    testing::Combine(
        testing::Values(
            Sound_Before_A_Hard_Voice{
                {"AFitOfCoughing",
                 [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -12, seed); }, 1},
                false,
                {0.4, 1}},
            Sound_Before_A_Hard_Voice{
                {"AFitOfCoughingInAnOffice",
                 [](auto frames, unsigned seed) { return room_sounds::fit_of_coughing(frames, -12, seed); }, 1},
                true,
                {0.4, 1}},
            Sound_Before_A_Hard_Voice{
                {"ClapsInAnOffice", [](auto frames, unsigned seed) { return claps(frames, 3, true, seed); }, 0.6},
                true,
                {0.4, 1}},
            Sound_Before_A_Hard_Voice{
                {"Knocking", [](auto frames, unsigned seed) { return knocking(frames, seed + 1); }, 0.6}, false, {1}},
            Sound_Before_A_Hard_Voice{
                {"AFanSwitchedOffAfterASecond", [](auto frames, unsigned seed) { return fan(frames, -25, seed); }, 1},
                false,
                {0.4}},
            Sound_Before_A_Hard_Voice{
                {"NoiseThatStopsAfterASecond",
                 [](auto frames, unsigned seed) { return test::at_level(test::white_noise(frames, 1000, seed), -30); },
                 1},
                false,
                {0.4}}),
        testing::Values(Hard_Voice{"Whispered", "en+whisper", std::nullopt}, Hard_Voice{"Deep", "en", 0},
                        Hard_Voice{"Creaky", "en+croak", 0})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).sound.name) + "_" + std::get<1>(info.param).name;
    });

/// Air drawn in through the nose, 0.7 s apart: each sniff rises over some 30 ms to its loudest and dies away.
Samples sniffs(double dbfs, std::size_t frames, unsigned seed) {
    return breath_bursts({0.7, 1, 500, 3000, 0.03, 0.04, dbfs}, frames, seed);
}

/// Sniffs at this level for this long, in a quiet room or in an office, before a word said 0.4 and 1 s after them.
Sound_Before_A_Hard_Voice sniffed(const char* name, double dbfs, double seconds, bool in_an_office) {
    return {{name, [dbfs](auto frames, unsigned seed) { return sniffs(dbfs, frames, seed); }, seconds},
            in_an_office,
            {0.4, 1}};
}

/// A yawn drawn in over 1.5 s and let out over as long, loudest at -15 dBFS: noise from 150 Hz to 3 kHz.
Samples yawn(std::size_t frames, unsigned seed) {
    return long_breath({150, 3000, 1.5, 0.2, 1.5, -15}, frames, seed);
}

/// A long breath near the microphone, drawn in over 0.4 s, held 1.2 s and let out over 0.5 s, loudest at -20 dBFS.
Samples long_breath_near(std::size_t frames, unsigned seed) {
    return long_breath({200, 2500, 0.4, 1.2, 0.5, -20}, frames, seed);
}

/// A whispered word's /h/ rises out of the room just as a sniff does, as soft and shaped as it; the word climbs past
/// the sniff only as its first syllable swells. Said after a yawn or a long breath, it is shaped as that breath was,
/// and stays 10 dB and more below its loudest; only its hiss, growing brighter as it swells, tells it from the breath
/// heard again.
INSTANTIATE_TEST_SUITE_P(
    Voice_Activation_Whispered, Hard_Voice_After_A_Sound,
    testing::Combine(testing::Values(sniffed("ASniff", -30, 0.5, false), sniffed("ASniffInAnOffice", -30, 0.5, true),
                                     sniffed("Sniffs", -40, 2, false),
                                     Sound_Before_A_Hard_Voice{{"AYawn", yawn, 3.5}, false, {0.4, 1}},
                                     Sound_Before_A_Hard_Voice{{"AYawnInAnOffice", yawn, 3.5}, true, {0.4, 1}},
                                     Sound_Before_A_Hard_Voice{{"ALongBreath", long_breath_near, 2.5}, false, {1}},
                                     Sound_Before_A_Hard_Voice{
                                         {"ALongBreathInAnOffice", long_breath_near, 2.5}, true, {1}}),
                     testing::Values(Hard_Voice{"Whispered", "en+whisper", std::nullopt})),
    [](const auto& info) { return std::string(std::get<0>(info.param).sound.name); });

/// The breathed /h/ of "hello" said in a deep or a creaky voice becomes a voiced syllable only in its fifth block, and
/// rises out of the room just as a sniff does until then.
INSTANTIATE_TEST_SUITE_P(
    Voice_Activation_After_A_Sniff, Hard_Voice_After_A_Sound,
    testing::Combine(testing::Values(sniffed("ASniff", -30, 0.5, false), sniffed("ASniffInAnOffice", -30, 0.5, true),
                                     sniffed("Sniffs", -25, 2, false)),
                     testing::Values(Hard_Voice{"Deep", "en", 0}, Hard_Voice{"Creaky", "en+croak", 0})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).sound.name) + "_" + std::get<1>(info.param).name;
    });

struct Word_After_A_Loud_Sound : testing::TestWithParam<Sound_Before_A_Word> {};

/// What a loud sound that stopped at once sounded is forgotten at once, however loud it was: a word said 50 or 150 ms
/// after it opens as soon as it does once the sound is long gone, 0.4 s after it, or a block or two later.
TEST_P(Word_After_A_Loud_Sound, OpensItAsSoonAsOnceTheSoundIsLongGone) {
    const Sound_Before_A_Word& before = GetParam();
    expect_words_open_in_time(before, {0.05, 0.15}, "0.4 s after the sound", [&before](const Samples& said) {
        return blocks_to_open_word(said, &before, 0.4, before.room);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_After_A_Loud_Sound,
    testing::Values(
        Sound_Before_A_Word{
            "ABreathBlownIntoTheMicrophone",
            [](auto frames, unsigned seed) { return test::band_noise(frames, 20, 400, second, -10, seed); }, 0.6},
        Sound_Before_A_Word{"ARushOfBrownNoise",
                            [](auto frames, unsigned seed) { return test::brown_noise(frames, -15, seed); }, 0.6},
        Sound_Before_A_Word{"ARushOfPinkNoise",
                            [](auto frames, unsigned seed) { return test::pink_noise(frames, -20, seed); }, 0.6}),
    [](const auto& info) { return std::string(info.param.name); });

/// A drum struck again and again, loud, and named.
struct Loud_Drumming {
    const char* name;
    Drum drum;
};

std::ostream& operator<<(std::ostream& stream, const Loud_Drumming& drumming) {
    return stream << drumming.name;
}

struct Word_Over_Drumming : testing::TestWithParam<Loud_Drumming> {};

/// A drum's ring only dies away, and between its blows it rings on; a word said over it, 16 dB and more below the
/// drum, never swells above it, but it is no ring. The word goes out as a voice over any loud sound does: it opens
/// within 25 blocks, wherever it falls between the blows, and at least half of its blocks are sent.
TEST_P(Word_Over_Drumming, OpensItAndSendsTheWord) {
    constexpr int most_blocks = 25;
    const Loud_Drumming& loud = GetParam();
    int latest_opening = 0;
    int fewest_percent_sent = 100;
    for (const char* text : {"Yes.", "Hello, are you there?"}) {
        const Samples said = test::at_level(test::synthetic_speech(text, second), -20);
        for (const unsigned seed : {1u, 2u}) {
            for (const double into_it : {2.5, 2.75}) {
                SCOPED_TRACE(testing::Message() << "'" << text << "' " << into_it << " s into it, seed " << seed);
                Samples sound = quiet_room(second, seed);
                const int drum_from = blocks_of(sound);
                Samples drum = mixed(drumming(loud.drum, 6 * second, seed), quiet_room(6 * second, seed + 10));
                const auto at = drum.begin() + static_cast<std::ptrdiff_t>(into_it * second);
                std::ranges::copy(mixed(Samples(at, at + static_cast<std::ptrdiff_t>(said.size())), said), at);
                append(sound, drum);
                const int from = drum_from + static_cast<int>(into_it * 100);
                const int to = from + blocks_of(said);

                Capture_Rig rig{{"vad", "true"}};
                rig.capture(sound);
                ASSERT_EQ(status_after(rig.connection, from), TALK_STATUS_SILENT) << "the drum held it open";
                const auto opened = blocks_to_open(rig.connection, from);
                latest_opening = std::max(latest_opening, opened.value_or(1000));
                const int percent_sent = 100 * blocks_talking(rig.connection, from, to) / (to - from);
                fewest_percent_sent = std::min(fewest_percent_sent, percent_sent);
                EXPECT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
                EXPECT_GE(percent_sent, 50);
            }
        }
    }
    RecordProperty("LatestOpening", latest_opening);
    RecordProperty("FewestPercentSent", fewest_percent_sent);
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_Over_Drumming,
                         testing::Values(Loud_Drumming{"ATomAtMinus4dBFS", {2, 110, 110, 0.25, -4, 0.3}},
                                         Loud_Drumming{"ATomAtMinus8dBFS", {2, 110, 110, 0.25, -8, 0.3}},
                                         Loud_Drumming{"AKickAtMinus4dBFS", {2, 150, 50, 0.12, -4}},
                                         Loud_Drumming{"AKickAtMinus8dBFS", {2, 150, 50, 0.12, -8}}),
                         [](const auto& info) { return std::string(info.param.name); });

/// A steady sound that a word is said under, loud, and named.
struct Sound_Over_A_Word {
    const char* name;
    std::function<Samples(std::size_t frames, double dbfs, unsigned seed)> make;
    double dbfs;
    bool in_an_office = false;
    bool in_a_rumbling_room = false;
};

std::ostream& operator<<(std::ostream& stream, const Sound_Over_A_Word& sound) {
    return stream << sound.name;
}

struct Word_Over_A_Steady_Sound : testing::TestWithParam<Sound_Over_A_Word> {};

/// Blocks to open for the word said 1.5 s into the sound after a second of the room, or into the room alone.
std::optional<int> blocks_to_open_under(const Samples& said, const Sound_Over_A_Word& over, bool with_the_sound,
                                        unsigned seed) {
    const auto room = [&](std::size_t frames, unsigned room_seed) {
        if (over.in_a_rumbling_room) return rumbling_room(frames, room_seed);
        return over.in_an_office ? test::pink_noise(frames, -65, room_seed) : quiet_room(frames, room_seed);
    };
    constexpr std::size_t word_at = 3 * second / 2;
    Samples sound = room(second, seed);
    const int from = blocks_of(sound) + static_cast<int>(word_at / block_frames);
    const std::size_t frames = word_at + said.size() + second / 2;
    Samples body = room(frames, seed + 10);
    if (with_the_sound) body = mixed(over.make(frames, over.dbfs, seed), body);
    const auto at = body.begin() + static_cast<std::ptrdiff_t>(word_at);
    std::ranges::copy(mixed(said, Sample_View(body).subspan(word_at)), at);
    append(sound, body);
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    if (with_the_sound) {
        EXPECT_EQ(status_after(rig.connection, from), TALK_STATUS_SILENT) << "the sound held it open";
    }
    return blocks_to_open(rig.connection, from);
}

/// Says the word 5 dB under the sound, for two seeds, and expects it to open no more than this many blocks later than
/// it does alone; keeps the most blocks later.
void expect_opens_under_as_alone(const char* text, const Sound_Over_A_Word& over, int most_blocks_later,
                                 int& most_later) {
    const Samples said = test::at_level(test::synthetic_speech(text, second), over.dbfs - 5);
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "'" << text << "' 5 dB under " << over.name << ", seed " << seed);
        const auto alone = blocks_to_open_under(said, over, false, seed);
        ASSERT_TRUE(alone) << "alone, it never opened";
        const auto under = blocks_to_open_under(said, over, true, seed);
        ASSERT_TRUE(under) << "under the sound, it never opened";
        most_later = std::max(most_later, *under - *alone);
        EXPECT_LE(*under, *alone + most_blocks_later) << "alone it opens at " << *alone;
    }
}

/// Says "Yes." and "listen" 5 dB under the sound and expects each to open no more than four blocks later than alone.
void expect_words_open_under_as_alone(const Sound_Over_A_Word& over) {
    constexpr int most_blocks_later = 4;
    int most_later = 0;
    for (const char* text : {"Yes.", "listen"}) expect_opens_under_as_alone(text, over, most_blocks_later, most_later);
    testing::Test::RecordProperty("MostBlocksLater", most_later);
}

/// A siren's tones hold the whole level within half a decibel, and while it holds so nothing begins a voice; a word
/// said 5 dB below the siren lifts it only a little in its first syllable, but it is a voice from that syllable on. A
/// word whose vowel comes at once opens it within four blocks of when it does said alone, where it waited for its
/// loudest syllable before.
TEST_P(Word_Over_A_Steady_Sound, OpensItAsSoonAsTheWordAlone) {
    expect_words_open_under_as_alone(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Over_A_Steady_Sound,
    testing::Values(
        Sound_Over_A_Word{
            "AWailingSiren",
            [](auto frames, double dbfs, unsigned seed) { return room_sounds::wailing_siren(frames, dbfs, seed); },
            -15},
        Sound_Over_A_Word{
            "AWailingSirenInAnOffice",
            [](auto frames, double dbfs, unsigned seed) { return room_sounds::wailing_siren(frames, dbfs, seed); }, -15,
            true},
        // Only its lowest two harmonics reach the microphone, as from a siren round the corner.
        Sound_Over_A_Word{
            "AWailingSirenOfTwoHarmonics",
            [](auto frames, double dbfs, unsigned seed) { return room_sounds::wailing_siren(frames, dbfs, seed, 2); },
            -15},
        // The word comes half a second after the second beep, whose partial at 425 Hz lies beside the
        // strongest of "listen": what the beep left in memory is no part of the word.
        Sound_Over_A_Word{
            "APhoneThatBeepedTwiceFarAwayInARumblingRoom",
            [](auto frames, double dbfs, unsigned seed) {
                return room_sounds::beeping_phone(frames, dbfs, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            -45, false, true},
        // Nearer, the beep stood out of the rumble, and the floor held its partial for half a second after it stopped.
        Sound_Over_A_Word{
            "APhoneThatBeepedTwiceInARumblingRoom",
            [](auto frames, double dbfs, unsigned seed) {
                return room_sounds::beeping_phone(frames, dbfs, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            -40, false, true},
        // Across an office or a quiet room, the beep's partials stay in the floor's memory while it is silent, and
        // "listen" waited there for them to fade.
        Sound_Over_A_Word{
            "APhoneThatBeepedTwiceFarAwayInAnOffice",
            [](auto frames, double dbfs, unsigned seed) {
                return room_sounds::beeping_phone(frames, dbfs, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            -45, true},
        Sound_Over_A_Word{
            "APhoneThatBeepedTwiceFarAway",
            [](auto frames, double dbfs, unsigned seed) {
                return room_sounds::beeping_phone(frames, dbfs, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            },
            -45}),
    [](const auto& info) { return std::string(info.param.name); });

struct Word_Under_A_Ring : testing::TestWithParam<Sound_Over_A_Word> {};

/// A cymbal's or a gong's ring covers a voice's band with partials that bear no whole ratio to one another, so close
/// together that most of a voice's partials lie beside one of them. A word said 5 dB under such a ring, 1.5 s into it,
/// is still a voice: "listen" opens within its first syllable, no more than 12 blocks later than it does alone, and the
/// ring holds nothing open before it.
TEST_P(Word_Under_A_Ring, OpensItWithinTheWordsFirstSyllable) {
    constexpr int most_blocks_later = 12;
    int most_later = 0;
    expect_opens_under_as_alone("listen", GetParam(), most_blocks_later, most_later);
    RecordProperty("MostBlocksLater", most_later);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Under_A_Ring,
    testing::Values(
        Sound_Over_A_Word{"ACrashCymbal",
                          [](auto frames, double dbfs, unsigned seed) { return crash_cymbal(frames, dbfs, seed + 18); },
                          -25},
        Sound_Over_A_Word{"ARideCymbalInAnOffice",
                          [](auto frames, double dbfs, unsigned seed) { return ride_cymbal(frames, dbfs, seed + 21); },
                          -25, true},
        Sound_Over_A_Word{"ALargeGong",
                          [](auto frames, double dbfs, unsigned seed) { return large_gong(frames, dbfs, seed); }, -25}),
    [](const auto& info) { return std::string(info.param.name); });

struct Word_Under_A_Sparse_Ring : testing::TestWithParam<Sound_Over_A_Word> {};

/// A singing bowl rings on a few partials, and most of a voice's lie away from them. A word said 5 dB under the bowl,
/// 1.5 s into its ring, repeats there as a voiced syllable does, and opens it within four blocks of when it does said
/// alone, where it waited for the ring to fall below it before.
TEST_P(Word_Under_A_Sparse_Ring, OpensItAsSoonAsTheWordAlone) {
    expect_words_open_under_as_alone(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Under_A_Sparse_Ring,
    testing::Values(
        Sound_Over_A_Word{"ASingingBowl",
                          [](auto frames, double dbfs, unsigned seed) { return singing_bowl(frames, dbfs, seed); },
                          -25},
        Sound_Over_A_Word{"ASingingBowlInAnOffice",
                          [](auto frames, double dbfs, unsigned seed) { return singing_bowl(frames, dbfs, seed); }, -25,
                          true},
        Sound_Over_A_Word{"ASingingBowlInARumblingRoom",
                          [](auto frames, double dbfs, unsigned seed) { return singing_bowl(frames, dbfs, seed); }, -25,
                          false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Word_Into_A_Wash : testing::TestWithParam<Sound_Over_A_Word> {};

/// A ride cymbal struck again and again rings on in a wash whose partials hold still, and whose chance peaks land on a
/// few periods again and again; a word's pitch may land on one of them, or on a whole multiple of one. A word said 5 dB
/// under the wash, 1.5 s into it, ends the wash as it rises out of it, and opens it within four blocks of when it does
/// said alone, where it waited for the word's vowel to be nearly all new before.
TEST_P(Word_Into_A_Wash, OpensItAsSoonAsTheWordAlone) {
    expect_words_open_under_as_alone(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Into_A_Wash,
    testing::Values(
        Sound_Over_A_Word{"ARideCymbal",
                          [](auto frames, double dbfs, unsigned seed) { return ride_cymbal(frames, dbfs, seed + 7); },
                          -25},
        Sound_Over_A_Word{"ARideCymbalInAnOffice",
                          [](auto frames, double dbfs, unsigned seed) { return ride_cymbal(frames, dbfs, seed + 8); },
                          -25, true},
        Sound_Over_A_Word{"ARideCymbalInARumblingRoom",
                          [](auto frames, double dbfs, unsigned seed) { return ride_cymbal(frames, dbfs, seed + 8); },
                          -25, false, true},
        // Far off, the word's vowel is heard at its own pitch in a block or two while the wash rings on around it.
        Sound_Over_A_Word{"ACrashCymbalFarAcrossAnOffice",
                          [](auto frames, double dbfs, unsigned seed) { return crash_cymbal(frames, dbfs, seed + 36); },
                          -40, true},
        Sound_Over_A_Word{"ACrashCymbalFarAwayInARumblingRoom",
                          [](auto frames, double dbfs, unsigned seed) { return crash_cymbal(frames, dbfs, seed + 1); },
                          -40, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

/// Blocks to open for the word said after a second of the quiet room and this many samples more, counted from the block
/// in which it begins.
std::optional<int> blocks_to_open_after_quiet(const Samples& said, unsigned seed, std::size_t more_frames = 0) {
    Samples sound = quiet_room(second + more_frames, seed);
    const int from = blocks_of(sound);
    append(sound, mixed(said, quiet_room(said.size(), seed + 1)));
    append(sound, quiet_room(second, seed + 2));
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    return blocks_to_open(rig.connection, from);
}

/// What keeps noise that starts after quiet shut must not hold back a word that begins with a hiss: it opens as soon as
/// the word's first syllable is heard.
TEST(Voice_Activation, AWordThatBeginsWithAHissAfterQuietOpensItWithItsFirstSyllable) {
    int latest = 0;
    for (const char* voice : {"en", "en+m3", "en-us+m7", "en-029+m1"}) {
        for (const char* word : {"sorry", "seven", "sixty", "fish"}) {
            SCOPED_TRACE(testing::Message() << voice << " '" << word << "'");
            const Samples said = test::at_level(test::synthetic_speech(word, second, voice), -20);
            const auto blocks = blocks_to_open_after_quiet(said, 7);
            ASSERT_TRUE(blocks) << "never opened";
            latest = std::max(latest, *blocks);
            EXPECT_LE(*blocks, most_blocks_to_open);
        }
    }
    RecordProperty("LatestOpening", latest);
}

/// A word whose first sound is a hiss or a breath, and how often that sound must open it on its own.
struct Breathed_Onset {
    const char* word;
    /// Of the places where the word may begin within a block, the least share at which it opens within its first
    /// 50 ms, before its first syllable.
    double least_share_on_its_first_sound;
};

std::ostream& operator<<(std::ostream& stream, const Breathed_Onset& onset) {
    return stream << onset.word;
}

struct Word_Beginning_With_A_Hiss : testing::TestWithParam<Breathed_Onset> {};

/// A hiss rises out of the quiet at once and is as bright as a cymbal, and a hiss made by a synthesiser repeats at a
/// held period as a ring does; a rule on bright rings must still leave it to open. Whether a hiss alone opens it
/// depends on where its chance peaks fall in the blocks, so the word is said at twelve places within a block, in two
/// rooms and four voices: the hiss of "sorry", "seven", "sixty" and "thanks" opens it at a quarter of them or more,
/// that of "stop" at half, the breathed /h/ of "hello" at all, and every word opens within 200 ms of its first sound.
/// Each block that a hiss waits is 10 ms of the word that never goes out.
TEST_P(Word_Beginning_With_A_Hiss, OpensItWithItsHissWhereverItFallsInABlock) {
    constexpr int first_sound_blocks = 5;
    constexpr int first_syllable_blocks = 20;
    constexpr int places_in_a_block = 12;
    const Breathed_Onset& onset = GetParam();
    int on_first_sound = 0, runs = 0, latest = 0, blocks_waited = 0;
    for (const char* voice : {"en", "en+m3", "en-us+m7", "en-029+m1"}) {
        const Samples said = test::at_level(test::synthetic_speech(onset.word, second, voice), -20);
        for (int place = 0; place < places_in_a_block; ++place) {
            const auto into_its_block = static_cast<std::size_t>(place * block_frames / places_in_a_block);
            for (const unsigned seed : {7u, 17u}) {
                SCOPED_TRACE(testing::Message() << voice << " '" << onset.word << "' " << into_its_block
                                                << " samples into its block, seed " << seed);
                const auto blocks = blocks_to_open_after_quiet(said, seed, into_its_block);
                ASSERT_TRUE(blocks) << "never opened";
                EXPECT_LE(*blocks, first_syllable_blocks);
                on_first_sound += *blocks <= first_sound_blocks;
                latest = std::max(latest, *blocks);
                blocks_waited += *blocks;
                ++runs;
            }
        }
    }
    RecordProperty("OpenedOnItsFirstSound", on_first_sound);
    RecordProperty("LatestOpening", latest);
    RecordProperty("BlocksWaited", blocks_waited);
    EXPECT_GE(on_first_sound, onset.least_share_on_its_first_sound * runs) << "of " << runs;
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_Beginning_With_A_Hiss,
                         testing::Values(Breathed_Onset{"sorry", 0.25}, Breathed_Onset{"seven", 0.25},
                                         Breathed_Onset{"sixty", 0.25}, Breathed_Onset{"stop", 0.5},
                                         Breathed_Onset{"thanks", 0.25}, Breathed_Onset{"hello", 1.0},
                                         Breathed_Onset{"fish", 0}, Breathed_Onset{"hey", 0}),
                         [](const auto& info) { return std::string(info.param.word); });

} // namespace
} // namespace com::zentravox::audio
