#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "audio/capture/room_sounds.hpp"
#include "audio/capture/talk_changes.hpp"
#include "audio/dsp/voice_detector.hpp"
#include "support/process.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::audio {
namespace {

using namespace talk_changes;

/// A microphone's own hiss, under every sound below.
Samples quiet_room(std::size_t frames, unsigned seed) {
    return test::pink_noise(frames, -75, seed);
}

const Samples& spoken(const std::string& text, const std::string& voice, std::optional<int> pitch = std::nullopt) {
    static std::map<std::string, Samples> spoken;
    const std::string key = voice + "/" + std::to_string(pitch.value_or(-1)) + "/" + text;
    auto found = spoken.find(key);
    if (found == spoken.end()) found = spoken.emplace(key, test::synthetic_speech(text, second, voice, pitch)).first;
    return found->second;
}

const Samples& words_then_quiet() {
    static const Samples sound = [] {
        Samples sound = quiet_room(second / 2, 9);
        append(sound, mixed(test::at_level(spoken("Open every window, and let the evening air come in.", "en"), -20),
                            quiet_room(10 * second, 10)));
        return sound;
    }();
    return sound;
}

struct Steady_Sound {
    const char* name;
    double dbfs;
    std::function<Samples(std::size_t frames, double dbfs, unsigned seed)> make;
};

std::ostream& operator<<(std::ostream& stream, const Steady_Sound& sound) {
    return stream << sound.name;
}

/// How often talking starts in each part of a steady sound, which follows silence or words.
struct Openings {
    long at_onset = 0, later = 0;
    bool silent_at_end = false;
    double share_talking_later = 0; ///< Of the blocks after the onset.
};

/// Steady sounds may open it once as they begin, as any sound does, but not after this.
constexpr int noise_onset_blocks = 100;

Openings openings_in(const Steady_Sound& steady, unsigned seed, bool after_words, const char* vad_mode = "0") {
    Samples sound;
    if (after_words) append(sound, words_then_quiet());
    const int from = blocks_of(sound);
    append(sound, mixed(steady.make(6 * second, steady.dbfs, seed), quiet_room(6 * second, seed)));

    Capture_Rig rig{{"vad", "true"}, {"vad_mode", vad_mode}};
    rig.capture(sound);
    const int later_from = from + noise_onset_blocks, to = blocks_of(sound);
    return {changes_between(rig.connection, TALK_STATUS_TALKING, from, later_from),
            changes_between(rig.connection, TALK_STATUS_TALKING, later_from, to),
            status_after(rig.connection, later_from + hang_over_and_more) == TALK_STATUS_SILENT,
            blocks_talking(rig.connection, later_from, to) / static_cast<double>(to - later_from)};
}

// One sound a test, so that each stays well within its time under a sanitizer.
struct Steady_Tonal_Sound : testing::TestWithParam<Steady_Sound> {};

/// How often, over all runs, it opened after the onset, and for what share of the time after it it talked.
void record(const std::vector<Openings>& runs) {
    long later = 0;
    double share = 0;
    for (const Openings& openings : runs) {
        later += openings.later;
        share += openings.share_talking_later / static_cast<double>(runs.size());
    }
    testing::Test::RecordProperty("OpeningsAfterOnset", std::to_string(later));
    testing::Test::RecordProperty("PercentTalkingAfterOnset", std::to_string(100 * share));
}

TEST_P(Steady_Tonal_Sound, OpensItAtMostOnceAtItsOnsetAndNeverOnceItHasSoundedASecond) {
    std::vector<Openings> runs;
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << GetParam().name << ", seed " << seed << (after_words ? ", after words" : ", fresh"));
            const Openings& openings = runs.emplace_back(openings_in(GetParam(), seed, after_words));
            EXPECT_LE(openings.at_onset, 1);
            EXPECT_EQ(openings.later, 0) << "it opened after its onset";
            EXPECT_EQ(openings.share_talking_later, 0) << "it talked once the sound had sounded a second";
            EXPECT_TRUE(openings.silent_at_end);
        }
    }
    record(runs);
}

Samples buzz(double hertz, int harmonics, std::size_t frames, double dbfs, unsigned seed) {
    return test::harmonic_buzz(frames, hertz, harmonics, second, dbfs, seed);
}

Samples with_offset(Samples sound, int offset) {
    for (std::int16_t& sample : sound) sample = static_cast<std::int16_t>(std::clamp(sample + offset, -32768, 32767));
    return sound;
}

/// A vacuum cleaner: the rush of its air as pink noise at the level, its motor spinning up from a fifth of its speed,
/// eight harmonics of one strength that together lie 6 dB below the noise, and the whine of its fan 12 dB below.
Samples vacuum_cleaner(std::size_t frames, double dbfs, unsigned seed, double spin_up_seconds,
                       double motor_hertz = 250) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> phase_of(0, 2 * std::numbers::pi);
    constexpr int harmonics = 8;
    std::array<double, harmonics> phases{};
    for (double& phase : phases) phase = phase_of(random);
    const double motor_amplitude = 32768 * std::pow(10, (dbfs - 6) / 20) * std::sqrt(2.0 / harmonics);
    const double whine_amplitude = 32768 * std::pow(10, (dbfs - 12) / 20) * std::sqrt(2.0);
    double whine_phase = phase_of(random);
    std::vector<double> sound(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / second;
        const double hertz = motor_hertz * std::min(1.0, 0.2 + 0.8 * t / spin_up_seconds);
        for (int h = 0; h < harmonics; ++h) {
            phases[h] += 2 * std::numbers::pi * hertz * (h + 1) / second;
            sound[i] += motor_amplitude * std::sin(phases[h]);
        }
        whine_phase += 2 * std::numbers::pi * 3150 / second;
        sound[i] += whine_amplitude * std::sin(whine_phase);
    }
    const Samples air = test::pink_noise(frames, dbfs, seed);
    Samples samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(std::clamp(std::round(sound[i] + air[i]), -32768.0, 32767.0));
    }
    return samples;
}

Samples vacuum_cleaner_at_speed_in_a_fifth_of_a_second(std::size_t frames, double dbfs, unsigned seed) {
    return vacuum_cleaner(frames, dbfs, seed, 0.2);
}

Samples wandering_motor(std::size_t frames, double dbfs, unsigned seed, double wander, double wanders_a_second) {
    return room_sounds::wandering_motor(frames, dbfs, seed, {.wander = wander, .wanders_a_second = wanders_a_second});
}

/// A room that rumbles, as with a car's engine or an air conditioner nearby: brown noise, its power falling 6 dB an
/// octave.
Samples rumbling_room(std::size_t frames, unsigned seed) {
    return test::brown_noise(frames, -55, seed + 100);
}

Samples ringtone(std::size_t frames, double dbfs, unsigned seed, const std::vector<std::pair<double, double>>& tune) {
    return test::ringtone(frames, tune, second, dbfs, seed);
}

/// The ring of the phone: two tones a major third apart, trilling 10 times a second.
Samples trilling_ringtone(std::size_t frames, double dbfs, unsigned seed) {
    return test::trilling_ringtone(frames, second, dbfs, seed);
}

using room_sounds::siren;

/// An ambulance's yelp: its pitch swings between 500 and 1,300 Hz three times a second.
Samples yelping_siren(std::size_t frames, double dbfs, unsigned seed) {
    return siren(frames, dbfs, seed, [](double t) { return 900 + 400 * std::sin(2 * std::numbers::pi * t / 0.3); });
}

Samples wailing_siren(std::size_t frames, double dbfs, unsigned seed) {
    return room_sounds::wailing_siren(frames, dbfs, seed);
}

/// A police car's wail far away, which only its lowest two harmonics reach.
Samples far_wailing_siren(std::size_t frames, double dbfs, unsigned seed) {
    return room_sounds::wailing_siren(frames, dbfs, seed, 2);
}

/// A fire engine's two notes, 700 and 950 Hz, half a second each.
Samples hi_lo_siren(std::size_t frames, double dbfs, unsigned seed) {
    return siren(frames, dbfs, seed, [](double t) { return std::fmod(t, 1.0) < 0.5 ? 700.0 : 950.0; });
}

/// A ring whose two notes, a major third apart, take turns every 100 ms: its pitch leaps on while its level holds.
Samples slowly_trilling_ringtone(std::size_t frames, double dbfs, unsigned seed) {
    return ringtone(frames, dbfs, seed, {{300, 0.1}, {375, 0.1}});
}

Steady_Sound a_wandering_motor(const char* name, double dbfs, double wander, double wanders_a_second) {
    return {name, dbfs, [=](std::size_t frames, double level, unsigned seed) {
                return wandering_motor(frames, level, seed, wander, wanders_a_second);
            }};
}

/// A motor whose partials come within a voice's band, as high as a voice's pitch and as far apart, its speed drifting.
Steady_Sound a_fast_wandering_motor(const char* name, double dbfs, room_sounds::Motor_Speed speed,
                                    bool in_a_rumbling_room = false) {
    speed.drifts = true;
    return {name, dbfs, [=](std::size_t frames, double level, unsigned seed) {
                const Samples motor = room_sounds::wandering_motor(frames, level, seed, speed);
                return in_a_rumbling_room ? mixed(motor, rumbling_room(frames, seed)) : motor;
            }};
}

Steady_Sound a_buzz_in_a_rumbling_room(const char* name, double dbfs, double hertz, int harmonics) {
    return {name, dbfs, [=](std::size_t frames, double level, unsigned seed) {
                return mixed(buzz(hertz, harmonics, frames, level, seed), rumbling_room(frames, seed));
            }};
}

const Steady_Sound dc_offset{"DcOffsetOf1000", -75,
                             [](std::size_t frames, double, unsigned) { return Samples(frames, 1000); }};

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Steady_Tonal_Sound,
    testing::Values(
        Steady_Sound{"Transformer120And240Hz", -45,
                     [](auto frames, double dbfs, unsigned seed) { return buzz(120, 2, frames, dbfs, seed); }},
        Steady_Sound{"Dimmer100HzOf3Harmonics", -40,
                     [](auto frames, double dbfs, unsigned seed) { return buzz(100, 3, frames, dbfs, seed); }},
        Steady_Sound{"GroundLoop60HzOf6Harmonics", -50,
                     [](auto frames, double dbfs, unsigned seed) { return buzz(60, 6, frames, dbfs, seed); }},
        Steady_Sound{"Buzz100HzOf10Harmonics", -50,
                     [](auto frames, double dbfs, unsigned seed) { return buzz(100, 10, frames, dbfs, seed); }},
        Steady_Sound{"DialTone350And440Hz", -40,
                     [](auto frames, double dbfs, unsigned seed) {
                         return test::chord(frames, {{350, 1}, {440, 1}}, second, dbfs, seed);
                     }},
        Steady_Sound{"Whine1000And1500Hz", -40,
                     [](auto frames, double dbfs, unsigned seed) {
                         return test::chord(frames, {{1000, 1}, {1500, 1}}, second, dbfs, seed);
                     }},
        Steady_Sound{"Hum120HzOf6Harmonics10dBBelowWhiteNoise", -40,
                     [](auto frames, double dbfs, unsigned seed) {
                         return mixed(buzz(120, 6, frames, dbfs - 10, seed),
                                      test::at_level(test::white_noise(frames, 1000, seed), dbfs));
                     }},
        Steady_Sound{"Buzz55HzOf8Harmonics", -45,
                     [](auto frames, double dbfs, unsigned seed) { return buzz(55, 8, frames, dbfs, seed); }},
        Steady_Sound{"VacuumCleaner", -25, vacuum_cleaner_at_speed_in_a_fifth_of_a_second},
        Steady_Sound{"VacuumCleanerClose", -15, vacuum_cleaner_at_speed_in_a_fifth_of_a_second},
        Steady_Sound{"VacuumCleanerInTheNextRoom", -40, vacuum_cleaner_at_speed_in_a_fifth_of_a_second},
        Steady_Sound{
            "VacuumCleanerWithASlowerMotor", -25,
            [](auto frames, double dbfs, unsigned seed) { return vacuum_cleaner(frames, dbfs, seed, 0.2, 180); }},
        a_wandering_motor("MotorWhoseSpeedWanders2PercentSlowly", -25, 0.02, 0.3),
        a_wandering_motor("MotorWhoseSpeedWanders5PercentSlowly", -25, 0.05, 0.3),
        a_wandering_motor("MotorWhoseSpeedWanders2PercentTwiceASecond", -25, 0.02, 2),
        a_wandering_motor("MotorWhoseSpeedWandersInTheNextRoom", -45, 0.02, 0.3),
        a_fast_wandering_motor("MotorAt200HzWhoseSpeedWanders3Percent", -30, {200, 0.03, 0.7}),
        a_fast_wandering_motor("MotorAt250HzWhoseSpeedWanders3PercentClose", -15, {250, 0.03, 0.7}),
        a_fast_wandering_motor("MotorAt250HzWhoseSpeedWanders3PercentInTheNextRoom", -45, {250, 0.03, 0.7}),
        a_fast_wandering_motor("MotorAt220HzWhoseSpeedWanders2PercentOnceASecond", -30, {220, 0.02, 1}),
        a_fast_wandering_motor("MotorAt200HzWhoseSpeedWanders3PercentInARumblingRoom", -30, {200, 0.03, 0.7}, true),
        a_buzz_in_a_rumbling_room("Buzz100HzOf10HarmonicsInARumblingRoom", -60, 100, 10),
        a_buzz_in_a_rumbling_room("Buzz120HzOf10HarmonicsInARumblingRoom", -55, 120, 10),
        a_buzz_in_a_rumbling_room("Dimmer100HzOf3HarmonicsInARumblingRoom", -50, 100, 3),
        Steady_Sound{"SirenYelping", -20, yelping_siren}, Steady_Sound{"SirenYelpingFarAway", -40, yelping_siren},
        Steady_Sound{"SirenWailing", -20, wailing_siren}, Steady_Sound{"SirenWailingFarAway", -40, wailing_siren},
        Steady_Sound{"SirenHiLo", -20, hi_lo_siren}, Steady_Sound{"SirenHiLoFarAway", -40, hi_lo_siren},
        Steady_Sound{"RingtoneTrillingSlowly", -20, slowly_trilling_ringtone},
        Steady_Sound{"RingtoneTrillingSlowlyInTheNextRoom", -40, slowly_trilling_ringtone},
        Steady_Sound{"RingtoneTrilling300And375Hz", -20, trilling_ringtone},
        Steady_Sound{"RingtoneTrillingInTheNextRoom", -45, trilling_ringtone},
        Steady_Sound{"RingtoneTrillingInBursts", -20,
                     [](auto frames, double dbfs, unsigned seed) {
                         std::vector<std::pair<double, double>> tune;
                         for (int i = 0; i < 10; ++i) tune.insert(tune.end(), {{300, 0.05}, {375, 0.05}});
                         tune.emplace_back(0, 0.5);
                         return ringtone(frames, dbfs, seed, tune);
                     }},
        Steady_Sound{"RingtoneTrillingOverAFan", -25,
                     [](auto frames, double dbfs, unsigned seed) {
                         return mixed(trilling_ringtone(frames, dbfs, seed),
                                      test::at_level(test::white_noise(frames, 1000, seed), dbfs - 15));
                     }},
        dc_offset),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Voice_Activation, AnOffsetOpensNoModeAndTakesNothingFromAVoice) {
    for (const char* mode : {"1", "2", "3"}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (after_words ? ", after words" : ", fresh"));
            const Openings openings = openings_in(dc_offset, 4, after_words, mode);
            EXPECT_EQ(openings.at_onset + openings.later, 0);
        }
    }
    Samples sound = quiet_room(second / 2, 5);
    const int words_from = blocks_of(sound);
    append(sound, test::at_level(spoken("Open every window, and let the evening air come in.", "en"), -20));
    const int words_to = blocks_of(sound);
    append(sound, quiet_room(second, 6));
    for (const int offset : {0, 1000, -3000}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        Capture_Rig rig{{"vad", "true"}};
        rig.capture(with_offset(sound, offset));
        ASSERT_THAT(blocks_to_open(rig.connection, words_from), testing::Optional(testing::Le(most_blocks_to_open)));
        EXPECT_EQ(changes_between(rig.connection, TALK_STATUS_SILENT, words_from, words_to), 0);
    }
}

#if defined(__SSE__)
/// Whether the processor met a denormal number in what it worked on while `work` ran. Such numbers are many times
/// slower to work with than others.
bool meets_denormal_numbers(const std::function<void()>& work) {
    constexpr unsigned denormal_operand = 0x0002, all_flags = 0x003f;
    _mm_setcsr(_mm_getcsr() & ~all_flags);
    work();
    return (_mm_getcsr() & denormal_operand) != 0;
}

TEST(Voice_Activation, TheDetectorMeetsNoDenormalNumberInDigitalSilenceAfterASound) {
    const Samples words = test::at_level(spoken("Open every window, and let the evening air come in.", "en"), -20);
    const Samples offset(second, 1000);
    for (const auto& [name, sound] : {std::pair{"words", words}, {"an offset", offset}}) {
        SCOPED_TRACE(name);
        Voice_Detector detector;
        std::vector<float> block(block_frames);
        const auto hear = [&](Sample_View sound) {
            for (std::size_t at = 0; at + block_frames <= sound.size(); at += block_frames) {
                std::ranges::copy(sound.subspan(at, block_frames), block.begin());
                detector.analyze(block);
            }
        };
        hear(sound);
        hear(Samples(3 * second));
        EXPECT_FALSE(meets_denormal_numbers([&] { hear(Samples(second)); }));
    }
}
#endif

// One keyboard a test, so that each stays well within its time under a sanitizer.
struct Typing : testing::TestWithParam<Steady_Sound> {};

TEST_P(Typing, OpensItAtMostAtItsFirstKeyAndNeverHoldsIt) {
    const Steady_Sound& keys = GetParam();
    std::vector<Openings> runs;
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << keys.name << ", seed " << seed << (after_words ? ", after words" : ", fresh"));
            const Openings& openings = runs.emplace_back(openings_in(keys, seed, after_words));
            EXPECT_LE(openings.at_onset, 1);
            EXPECT_EQ(openings.later, 0) << "it opened after its onset";
            EXPECT_TRUE(openings.silent_at_end);
            // Right after words, three knocks may fall a period apart by chance, once, and hold their talk on.
            if (!after_words) {
                EXPECT_EQ(openings.share_talking_later, 0) << "the keys held it open";
            }
        }
    }
    record(runs);
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Typing,
                         testing::Values(Steady_Sound{"Keys", -15, room_sounds::typing},
                                         Steady_Sound{"KeysThatBottomOut", -15, room_sounds::typing_that_bottoms_out},
                                         Steady_Sound{"KeysThatBottomOutSoftly", -30,
                                                      room_sounds::typing_that_bottoms_out}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Noise {
    const char* name;
    std::function<Samples(std::size_t frames, double dbfs, unsigned seed)> make;
};

std::ostream& operator<<(std::ostream& stream, const Noise& noise) {
    return stream << noise.name;
}

struct Single_Words_In_Noise : testing::TestWithParam<Noise> {};

TEST_P(Single_Words_In_Noise, OpenItWithinThirtyBlocks) {
    constexpr int most_blocks = 30;
    constexpr double speech_dbfs = -20;
    const Noise& noise = GetParam();
    const char* const words[]{"yes", "no", "wait", "sorry", "listen", "coffee", "fish", "stop", "sixty"};
    const char* const voices[]{"en", "en+m3", "en-us+m7", "en-029+m1"};
    // Every word opens it with the noise 10 dB below, and nearly every one with the noise 5 dB below.
    for (const auto& [db_below, share] : {std::pair{10.0, 1.0}, {5.0, 0.95}}) {
        int opened = 0, runs = 0;
        unsigned seed = 0;
        for (const char* voice : voices) {
            for (const char* word : words) {
                ++seed;
                SCOPED_TRACE(testing::Message() << voice << " '" << word << "' in " << noise.name << " noise "
                                                << db_below << " dB below, seed " << seed);
                const Samples& said = test::at_level(spoken(word, voice), speech_dbfs);
                const Samples background = noise.make(second * 5 / 2 + said.size(), speech_dbfs - db_below, seed);
                Samples sound(background.begin(), background.begin() + 3 * second / 2);
                const int words_from = blocks_of(sound);
                append(sound, mixed(said, Sample_View(background).subspan(sound.size())));
                append(sound,
                       Samples(background.begin() + static_cast<std::ptrdiff_t>(sound.size()), background.end()));

                Capture_Rig rig{{"vad", "true"}};
                rig.capture(sound);
                EXPECT_LE(changes_between(rig.connection, TALK_STATUS_TALKING, 0, noise_onset_blocks), 1);
                EXPECT_FALSE(opens_between(rig.connection, noise_onset_blocks, words_from)) << "noise opened it";
                const auto blocks = blocks_to_open(rig.connection, words_from);
                opened += blocks && *blocks <= most_blocks;
                ++runs;
            }
        }
        RecordProperty(std::to_string(static_cast<int>(db_below)) + "dBBelow", opened);
        EXPECT_GE(opened, share * runs) << db_below << " dB below";
    }
}

/// Band noise takes long to make, so it is made once and cut where the seed says.
Samples car_like(std::size_t frames, double dbfs, unsigned seed) {
    static const Samples car = test::band_noise(16 * second, 40, 300, second, -30, 1);
    const auto from = static_cast<std::ptrdiff_t>(seed * 7717 % (car.size() - frames));
    return test::at_level({car.begin() + from, car.begin() + from + static_cast<std::ptrdiff_t>(frames)}, dbfs);
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Single_Words_In_Noise,
                         testing::Values(Noise{"White",
                                               [](auto frames, double dbfs, unsigned seed) {
                                                   return test::at_level(test::white_noise(frames, 1000, seed), dbfs);
                                               }},
                                         Noise{"Pink", test::pink_noise}, Noise{"Brown", test::brown_noise},
                                         Noise{"CarLike40To300Hz", car_like}),
                         [](const auto& info) { return std::string(info.param.name); });

/// The blocks of a sound that are no pause: within 40 dB of its loudest.
std::vector<int> voiced_blocks(const Samples& sound) {
    std::vector<double> levels;
    for (std::size_t at = 0; at + block_frames <= sound.size(); at += block_frames) {
        levels.push_back(test::level_db(Sample_View(sound).subspan(at, block_frames)));
    }
    const double loudest = *std::ranges::max_element(levels);
    std::vector<int> voiced;
    for (std::size_t block = 0; block < levels.size(); ++block) {
        if (levels[block] > loudest - 40) voiced.push_back(static_cast<int>(block));
    }
    return voiced;
}

/// Of the blocks of what was said from after this block on that are no pause, the share that went out.
double share_sent(const Recording_Connection& connection, const Samples& said, int from) {
    const std::vector<int> voiced = voiced_blocks(said);
    const auto sent = std::ranges::count_if(
        voiced, [&](int block) { return status_after(connection, from + block + 1) == TALK_STATUS_TALKING; });
    return static_cast<double>(sent) / static_cast<double>(voiced.size());
}

TEST(Voice_Activation, ADeepOrCreakyVoiceOpensItSoonAndIsNeverCut) {
    constexpr int most_blocks = 25;
    // The deepest of these voices falls below 60 Hz, as on the "I" that begins one of the sentences, and below 50 Hz as
    // some of them end, as on "peppers."; a cut there would lose the beginning of the next.
    const char* const texts[]{"Open every window, and let the evening air come in.",
                              "Fifty six thousand people came to see the match.",
                              "Well, I have been thinking about the old house by the river.",
                              "Peter Piper picked a peck of pickled peppers. How many pickled peppers did he pick?",
                              "We were away a year ago, when all of a sudden the weather turned warm.",
                              "I think we should meet at nine, or maybe ten, if the train is late again.",
                              "Round the rugged rock the ragged rascal ran, and nobody could catch him.",
                              "My mother made marmalade on Monday morning while I was mowing the meadow."};
    const double levels[]{-30, -20, -15};
    const auto room = [](std::size_t frames, unsigned seed, bool white) {
        return white ? test::at_level(test::white_noise(frames, 1000, seed), -70) : quiet_room(frames, seed);
    };
    long cuts = 0;
    int latest_opening = 0;
    double fewest_sent = 1;
    unsigned run = 0;
    for (const char* voice : {"en", "en+m1", "en+croak"}) {
        for (const char* text : texts) {
            const double dbfs = levels[run % std::size(levels)];
            const bool white = ++run % 2 == 0;
            SCOPED_TRACE(testing::Message() << voice << " at pitch 0, '" << text << "' at " << dbfs << " dBFS in "
                                            << (white ? "white" : "pink") << " room noise");
            const Samples said = test::at_level(spoken(text, voice, 0), dbfs);
            Samples sound = room(second, run, white);
            const int words_from = blocks_of(sound);
            append(sound, mixed(said, room(said.size(), run + 100, white)));
            const int words_to = blocks_of(sound);
            append(sound, room(second, run + 200, white));

            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const auto opened = blocks_to_open(rig.connection, words_from);
            latest_opening = std::max(latest_opening, opened.value_or(1000));
            EXPECT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
            if (!opened) continue;
            cuts += changes_between(rig.connection, TALK_STATUS_SILENT, words_from + *opened, words_to);
            const double sent = share_sent(rig.connection, said, words_from);
            fewest_sent = std::min(fewest_sent, sent);
            EXPECT_GE(sent, 0.95);
        }
    }
    RecordProperty("Cuts", std::to_string(cuts));
    RecordProperty("LatestOpening", latest_opening);
    RecordProperty("FewestPercentSent", std::to_string(100 * fewest_sent));
    EXPECT_EQ(cuts, 0) << "cut while the voice goes on";
}

TEST(Voice_Activation, AChildsWordThatBeginsWithANasalOpensItWithItsFirstSyllable) {
    // The nasal starts at once and dies away for some 60 ms before the vowel swells, as the ring of a blow does.
    int latest_opening = 0;
    unsigned seed = 0;
    for (const char* word : {"no", "now", "name", "nine"}) {
        for (const double dbfs : {-20.0, -30.0}) {
            SCOPED_TRACE(testing::Message() << "'" << word << "' at " << dbfs << " dBFS");
            const Samples said = test::at_level(spoken(word, "en+f3", 99), dbfs);
            Samples sound = quiet_room(second, ++seed);
            const int word_from = blocks_of(sound);
            append(sound, mixed(said, quiet_room(said.size(), seed + 100)));
            append(sound, quiet_room(second, seed + 200));

            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const auto opened = blocks_to_open(rig.connection, word_from);
            latest_opening = std::max(latest_opening, opened.value_or(1000));
            EXPECT_THAT(opened, testing::Optional(testing::Le(most_blocks_to_open)));
        }
    }
    RecordProperty("LatestOpening", latest_opening);
}

/// A sentence in espeak-ng's voice at its highest, raised ten semitones to about 615 Hz, as a child's or a soprano's:
/// here and there it holds its pitch as still as a beep for a moment.
Samples high_voice(const std::string& text, const std::string& voice) {
    const test::Temp_Folder folder;
    const std::string wave = folder / "high.wav";
    const std::string raw = folder / "high.s16";
    if (test::run({"espeak-ng", "-v", voice, "-s", "160", "-p", "99", "-w", wave, text}).status != 0 ||
        test::run({"sox", "-D", wave, "-r", std::to_string(second), "-c", "1", "-b", "16", "-e", "signed", raw, "norm",
                   "-3", "pitch", "1000"})
                .status != 0) {
        throw std::runtime_error("cannot synthesise a high voice with espeak-ng and sox");
    }
    std::ifstream file(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Samples samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    const auto loud = [](std::int16_t sample) { return std::abs(sample) > 30; };
    const auto first = std::ranges::find_if(samples, loud);
    const auto last = std::ranges::find_if(samples.rbegin(), samples.rend(), loud).base();
    return first < last ? Samples(first, last) : Samples{};
}

TEST(Voice_Activation, AHighVoiceThatHoldsItsPitchForAMomentIsNeverCut) {
    int latest_opening = 0;
    for (const char* voice : {"en+f5", "en-us+f3", "en+f4"}) {
        for (const char* text : {"Please call Stella. Ask her to bring these things with her from the store.",
                                 "Round the rugged rock the ragged rascal ran, and nobody could catch him."}) {
            SCOPED_TRACE(testing::Message() << voice << " '" << text << "'");
            const Samples said = test::at_level(high_voice(text, voice), -20);
            Samples sound = quiet_room(second, 1);
            const int from = blocks_of(sound);
            append(sound, mixed(said, quiet_room(said.size(), 2)));
            const int to = blocks_of(sound);

            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const auto opened = blocks_to_open(rig.connection, from);
            latest_opening = std::max(latest_opening, opened.value_or(1000));
            ASSERT_THAT(opened, testing::Optional(testing::Le(25)));
            EXPECT_EQ(changes_between(rig.connection, TALK_STATUS_SILENT, from + *opened, to), 0) << "cut";
        }
    }
    RecordProperty("LatestOpening", latest_opening);
}

/// A voice over a machine that has sounded for 3 s: the machine may open it once, but must have shut it before the
/// words, which open it within 25 blocks, are never cut, and send 90% of their voice blocks.
void expect_a_voice_over(const std::function<Samples(std::size_t frames, unsigned seed)>& machine_sound,
                         double machine_dbfs) {
    constexpr int most_blocks = 25;
    const char* const texts[]{"Open every window, and let the evening air come in.",
                              "Fifty six thousand people came to see the match."};
    int latest_opening = 0;
    double fewest_sent = 1;
    unsigned seed = 0;
    for (const char* voice : {"en", "en+f3", "en+m1"}) {
        for (const char* text : texts) {
            for (const double db_above : {5.0, 10.0}) {
                SCOPED_TRACE(testing::Message() << voice << " '" << text << "' " << db_above << " dB above it");
                const Samples said = test::at_level(spoken(text, voice), machine_dbfs + db_above);
                const Samples machine = machine_sound(3 * second + said.size(), ++seed);
                Samples sound = quiet_room(second, seed);
                const int machine_from = blocks_of(sound);
                append(sound, Samples(machine.begin(), machine.begin() + 3 * second));
                const int words_from = blocks_of(sound);
                append(sound, mixed(said, Sample_View(machine).subspan(3 * second)));
                const int words_to = blocks_of(sound);

                Capture_Rig rig{{"vad", "true"}};
                rig.capture(sound);
                EXPECT_LE(changes_between(rig.connection, TALK_STATUS_TALKING, machine_from, words_from), 1);
                ASSERT_EQ(status_after(rig.connection, words_from), TALK_STATUS_SILENT) << "the machine held it open";
                const auto opened = blocks_to_open(rig.connection, words_from);
                latest_opening = std::max(latest_opening, opened.value_or(1000));
                ASSERT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
                EXPECT_EQ(changes_between(rig.connection, TALK_STATUS_SILENT, words_from + *opened, words_to), 0);
                const double sent = share_sent(rig.connection, said, words_from);
                fewest_sent = std::min(fewest_sent, sent);
                EXPECT_GE(sent, 0.9);
            }
        }
    }
    testing::Test::RecordProperty("LatestOpening", latest_opening);
    testing::Test::RecordProperty("FewestPercentSent", std::to_string(100 * fewest_sent));
}

TEST(Voice_Activation, AVoiceOverARunningVacuumCleanerOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return vacuum_cleaner(frames, -25, seed, 0.5); }, -25);
}

TEST(Voice_Activation, AVoiceOverAMotorWhoseSpeedWandersOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return wandering_motor(frames, -25, seed, 0.02, 2); },
                        -25);
}

TEST(Voice_Activation, AVoiceOverAMotorAsHighAsAVoiceOpensItAndIsNeverCut) {
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            return room_sounds::wandering_motor(frames, -30, seed, {200, 0.03, 0.7, true});
        },
        -30);
}

TEST(Voice_Activation, AVoiceOverAMotorAsHighAsAHighVoiceOpensItAndIsNeverCut) {
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            return room_sounds::wandering_motor(frames, -30, seed, {250, 0.03, 0.7, true});
        },
        -30);
}

TEST(Voice_Activation, AVoiceOverAYelpingSirenOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return yelping_siren(frames, -25, seed); }, -25);
}

TEST(Voice_Activation, AVoiceOverAWailingSirenOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return wailing_siren(frames, -25, seed); }, -25);
}

TEST(Voice_Activation, AVoiceOverAFarSirenInARumblingRoomOpensItAndIsNeverCut) {
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            return mixed(far_wailing_siren(frames, -45, seed), rumbling_room(frames, seed));
        },
        -45);
}

/// A far siren wails at one level, 10 dB above a rumbling room, whose rumble heaves from block to block. It may open
/// it at its onset, for no longer than one opening lasts, and never holds it open.
TEST(Voice_Activation, AFarSirenInARumblingRoomNeverHoldsItOpen) {
    constexpr int one_opening_blocks = 80;
    long most_openings = 0;
    int most_talking_later = 0;
    for (const unsigned seed : {1u, 2u}) {
        for (const double quiet_seconds : {1.0, 3.0}) {
            SCOPED_TRACE(testing::Message() << "after " << quiet_seconds << " s, seed " << seed);
            Samples sound = rumbling_room(static_cast<std::size_t>(quiet_seconds * second), seed);
            const int from = blocks_of(sound);
            append(sound, mixed(far_wailing_siren(6 * second, -45, seed), rumbling_room(6 * second, seed + 10)));
            const int to = blocks_of(sound);
            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const long opened = changes_between(rig.connection, TALK_STATUS_TALKING, 0, to);
            const int talking_later = blocks_talking(rig.connection, from + noise_onset_blocks, to);
            most_openings = std::max(most_openings, opened);
            most_talking_later = std::max(most_talking_later, talking_later);
            EXPECT_LE(opened, 1);
            EXPECT_LE(talking_later, one_opening_blocks) << "held open";
        }
    }
    RecordProperty("MostOpenings", std::to_string(most_openings));
    RecordProperty("MostBlocksTalkingAfterItsFirstSecond", std::to_string(most_talking_later));
}

TEST(Voice_Activation, AVoiceOverAHiLoSirenOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return hi_lo_siren(frames, -25, seed); }, -25);
}

TEST(Voice_Activation, AVoiceOverAPhoneTrillingSlowlyOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return slowly_trilling_ringtone(frames, -20, seed); },
                        -20);
}

TEST(Voice_Activation, AVoiceOverABuzzInARumblingRoomOpensItAndIsNeverCut) {
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            return mixed(buzz(100, 10, frames, -60, seed), rumbling_room(frames, seed));
        },
        -55);
}

TEST(Voice_Activation, AVoiceOverARingingPhoneOpensItAndIsNeverCut) {
    expect_a_voice_over([](std::size_t frames, unsigned seed) { return trilling_ringtone(frames, -20, seed); }, -20);
}

TEST(Voice_Activation, AVoiceOverABeepingPhoneOpensItAndIsNeverCut) {
    // The partials of the beeps are remembered; the voice's are its own.
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            return room_sounds::beeping_phone(frames, -20, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
        },
        -20);
}

TEST(Voice_Activation, AVoiceAsAPhoneStopsBeepingOpensItAndIsNeverCut) {
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            Samples ring =
                room_sounds::beeping_phone(3 * second, -20, seed, {{425, 0.4}, {0, 0.2}, {425, 0.4}, {0, 2}});
            append(ring, quiet_room(frames - ring.size(), seed));
            return ring;
        },
        -20);
}

TEST(Voice_Activation, AVoiceAsAPhoneStopsRingingOpensItAndIsNeverCut) {
    // The notes of the ring are remembered for a while after it; the voice has pitches of its own.
    expect_a_voice_over(
        [](std::size_t frames, unsigned seed) {
            Samples ring = trilling_ringtone(3 * second, -20, seed);
            append(ring, quiet_room(frames - ring.size(), seed));
            return ring;
        },
        -20);
}

struct Word_Over {
    Samples sound;
    int from = 0, to = 0; ///< The blocks after which the word begins and by which it has ended.
};

/// A second of the quiet room, then 4 s of the sound in it with the word said 2.5 s into it, or this far.
Word_Over said_over(Sample_View said, const Samples& under, unsigned seed, std::size_t at = 5 * second / 2) {
    Word_Over word{quiet_room(second, seed)};
    Samples sound = mixed(under, quiet_room(under.size(), seed + 10));
    for (std::size_t i = 0; i < said.size(); ++i) {
        sound[at + i] = static_cast<std::int16_t>(std::clamp(sound[at + i] + said[i], -32768, 32767));
    }
    word.from = blocks_of(word.sound) + static_cast<int>(at / block_frames);
    word.to = word.from + static_cast<int>(said.size() / block_frames);
    append(word.sound, sound);
    return word;
}

/// How a word said over a sound as `said_over` lays it out went: after how many blocks it opened, if it did, how
/// often it was cut after that, and the share of its voice blocks sent. Whatever sounded before it must have let it
/// shut by the time it begins.
struct Word_Heard {
    std::optional<int> opened;
    long cuts = 0;
    double sent = 0;
};

Word_Heard heard_over(const Samples& said, const Samples& under, unsigned seed, std::size_t at = 5 * second / 2) {
    const auto [sound, from, to] = said_over(said, under, seed, at);
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(sound);
    EXPECT_EQ(status_after(rig.connection, from), TALK_STATUS_SILENT) << "the sound held it open";
    const auto opened = blocks_to_open(rig.connection, from);
    return {opened, opened ? changes_between(rig.connection, TALK_STATUS_SILENT, from + *opened, to) : 0,
            share_sent(rig.connection, said, from)};
}

/// A word said over a phone that trills between two notes below 300 Hz, as loud as the word, goes out: its
/// pitch may be a whole multiple of a note's period, and the phone's next note begins under it again and again, but
/// the word's blocks between two notes are no note of the tune. It opens within 25 blocks and is not cut.
TEST(Voice_Activation, AWordOverAPhoneTrillingOnLowNotesGoesOut) {
    constexpr int most_blocks = 25;
    struct Trill {
        double low_hertz, high_hertz, dbfs;
    };
    int latest_opening = 0;
    double fewest_sent = 1;
    for (const Trill trill : {Trill{200, 250, -20}, Trill{220, 275, -20}}) {
        for (const char* voice : {"en", "en+f3", "en+m1"}) {
            for (const char* text : {"Yes.", "No."}) {
                for (const unsigned seed : {1U}) {
                    SCOPED_TRACE(testing::Message()
                                 << trill.low_hertz << "/" << trill.high_hertz << " Hz at " << trill.dbfs << " dBFS, "
                                 << voice << " '" << text << "' seed " << seed);
                    const Samples said = test::at_level(spoken(text, voice), -20);
                    const auto [sound, from, to] =
                        said_over(said,
                                  test::ringtone(4 * second, {{trill.low_hertz, 0.05}, {trill.high_hertz, 0.05}},
                                                 second, trill.dbfs, seed),
                                  seed);
                    Capture_Rig rig{{"vad", "true"}};
                    rig.capture(sound);
                    ASSERT_EQ(status_after(rig.connection, from), TALK_STATUS_SILENT) << "the phone held it open";
                    const auto opened = blocks_to_open(rig.connection, from);
                    latest_opening = std::max(latest_opening, opened.value_or(1000));
                    ASSERT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
                    EXPECT_EQ(changes_between(rig.connection, TALK_STATUS_SILENT, from + *opened, to), 0) << "cut";
                    fewest_sent = std::min(fewest_sent, share_sent(rig.connection, said, from));
                }
            }
        }
    }
    RecordProperty("LatestOpening", latest_opening);
    RecordProperty("FewestPercentSent", std::to_string(100 * fewest_sent));
}

struct Beep {
    const char* name;
    double hertz, on_seconds, off_seconds, dbfs;
};

std::ostream& operator<<(std::ostream& stream, const Beep& beep) {
    return stream << beep.name;
}

struct Word_As_A_Phone_Stops_Beeping : testing::TestWithParam<Beep> {};

/// A word said just as a phone's beep stops goes out about as soon as it would alone: a beep that held its level for
/// half a second and more before it stopped is no blow's ring dying away, and the word's first voiced blocks are its
/// own. The beep's end still fills the first blocks that the word is heard in, so it opens within 4 blocks of where it
/// opens alone, and sends at least 80% of what it sends alone.
TEST_P(Word_As_A_Phone_Stops_Beeping, OpensAsSoonAsItWouldAlone) {
    constexpr int most_blocks_later = 4;
    const Beep beep = GetParam();
    int most_later = 0;
    double least_sent_share = 1;
    // The beep ends 2.5 s into the beeping, where the word begins.
    for (const char* voice : {"en", "en+f3", "en+m1"}) {
        for (const char* text : {"Yes.", "No."}) {
            for (const unsigned seed : {1U, 2U}) {
                SCOPED_TRACE(testing::Message() << voice << " '" << text << "' seed " << seed);
                const Samples said = test::at_level(spoken(text, voice), -20);
                const auto [alone, alone_cuts, sent_alone] = heard_over(said, Samples(4 * second), seed);
                const auto [opened, cuts, sent] =
                    heard_over(said,
                               room_sounds::beeping_phone(4 * second, beep.dbfs, seed,
                                                          {{beep.hertz, beep.on_seconds}, {0, beep.off_seconds}}),
                               seed);
                ASSERT_TRUE(alone.has_value());
                ASSERT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
                most_later = std::max(most_later, *opened - *alone);
                least_sent_share = std::min(least_sent_share, sent / sent_alone);
                EXPECT_GE(sent, 0.8 * sent_alone);
            }
        }
    }
    RecordProperty("MostBlocksLaterThanAlone", most_later);
    RecordProperty("LeastPercentSentOfAlone", std::to_string(100 * least_sent_share));
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_As_A_Phone_Stops_Beeping,
                         testing::Values(Beep{"A425HertzBeep", 425, 0.5, 0.5, -20},
                                         Beep{"A350HertzBeep", 350, 0.5, 0.5, -20},
                                         Beep{"AQuietBeep", 425, 0.5, 0.5, -30},
                                         Beep{"ABeepWithLongPauses", 425, 0.5, 1.5, -20},
                                         Beep{"ALongBeep", 480, 0.9, 0.7, -20}),
                         testing::PrintToStringParamName());

struct Sound_Under_A_Word {
    const char* name;
    std::function<Samples(std::size_t frames, unsigned seed)> make;
};

std::ostream& operator<<(std::ostream& stream, const Sound_Under_A_Word& sound) {
    return stream << sound.name;
}

struct Word_Over_A_Sound : testing::TestWithParam<Sound_Under_A_Word> {};

/// A word said as loud as a sound that has gone on for 2.5 s goes out: it opens within 25 blocks, or was already open,
/// and is not cut before it ends. Where its pitch lies a whole number of times below a note of a phone's ring, it is a
/// pitch of its own all the same.
TEST_P(Word_Over_A_Sound, GoesOut) {
    constexpr int most_blocks = 25;
    int latest_opening = 0;
    for (const char* text : {"Hello, are you there?", "Yes."}) {
        const Samples said = test::at_level(spoken(text, "en"), -20);
        for (const unsigned seed : {1U, 2U}) {
            SCOPED_TRACE(testing::Message() << "'" << text << "' seed " << seed);
            const auto [sound, from, to] = said_over(said, GetParam().make(4 * second, seed), seed);
            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            const bool open_before = status_after(rig.connection, from) == TALK_STATUS_TALKING;
            const auto opened = open_before ? std::optional<int>(0) : blocks_to_open(rig.connection, from);
            latest_opening = std::max(latest_opening, opened.value_or(1000));
            ASSERT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
            EXPECT_EQ(changes_between(rig.connection, TALK_STATUS_SILENT, from + *opened, to), 0) << "cut";
        }
    }
    RecordProperty("LatestOpening", latest_opening);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_Over_A_Sound,
    testing::Values(Sound_Under_A_Word{"APhoneTrilling",
                                       [](auto frames, unsigned seed) { return trilling_ringtone(frames, -20, seed); }},
                    Sound_Under_A_Word{"APhoneTrillingFast",
                                       [](auto frames, unsigned seed) {
                                           return test::ringtone(frames, {{300, 0.03}, {375, 0.03}}, second, -20, seed);
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

/// A word that begins with a hiss, said 5 dB under a note of a phone playing its tune in a quiet room, goes out from
/// its hiss: the phone's notes are single sines there, and the hiss that makes a note's pitch readable for a block or
/// two begins no tune. It opens within 2 blocks of where it opens said at the same moment in the quiet room, and is not
/// cut. (The first seed's tune sounds its second note where the word begins.)
TEST(Voice_Activation, AWordSaidUnderAPhonesNoteOpensAtItsHiss) {
    constexpr int most_blocks_later = 2;
    int most_later = 0;
    for (const char* voice : {"en", "en-us+m7", "en-029+m1"}) {
        for (const char* text : {"seven", "sixty"}) {
            const Samples said = test::at_level(spoken(text, voice), -20);
            for (const unsigned seed : {1U}) {
                SCOPED_TRACE(testing::Message() << voice << " '" << text << "' seed " << seed);
                const Samples tune = ringtone(4 * second, -15, seed, {{523, 0.15}, {659, 0.15}, {784, 0.15}, {0, 0.3}});
                const auto [alone, alone_cuts, sent_alone] = heard_over(said, Samples(4 * second), seed);
                const auto [opened, cuts, sent] = heard_over(said, tune, seed);
                ASSERT_TRUE(alone.has_value());
                EXPECT_EQ(cuts, 0) << "cut";
                most_later = std::max(most_later, opened.value_or(1000) - *alone);
                EXPECT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
            }
        }
    }
    RecordProperty("MostBlocksLaterThanAlone", most_later);
}

/// "Yes." said 5 dB under a phone that plays its tune in a rumbling room goes out: the tune is heard there from its
/// first round, and the word's partials on the tune's bands are drowned by its notes, but the word sounds a pitch of
/// its own, and its partials between the tune's are new. It opens within 2 blocks of where it opens said at the same
/// moment in the rumbling room alone, and is not cut.
TEST(Voice_Activation, AWordSaidUnderAPhonesTuneInARumblingRoomGoesOut) {
    constexpr int most_blocks_later = 2;
    int most_later = 0;
    for (const char* voice : {"en", "en-029+m1"}) {
        const Samples said = test::at_level(spoken("Yes.", voice), -20);
        for (const unsigned seed : {1U}) {
            SCOPED_TRACE(testing::Message() << voice << " seed " << seed);
            const Samples room = rumbling_room(4 * second, seed);
            const Samples tune =
                mixed(ringtone(4 * second, -15, seed, {{523, 0.15}, {659, 0.15}, {784, 0.15}, {0, 0.3}}), room);
            const auto [alone, alone_cuts, sent_alone] = heard_over(said, room, seed);
            const auto [opened, cuts, sent] = heard_over(said, tune, seed);
            ASSERT_TRUE(alone.has_value());
            EXPECT_EQ(cuts, 0) << "cut";
            most_later = std::max(most_later, opened.value_or(1000) - *alone);
            EXPECT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
        }
    }
    RecordProperty("MostBlocksLaterThanAlone", most_later);
}

/// Said by each voice, at each moment of a motor whose speed wanders, the word opens within this many blocks of where
/// it opens said at the same moment in the quiet room, and is not cut. Records how much later it opened at the most,
/// and the least share of what it sent alone that it sent.
void expect_soon_over_a_wandering_motor(const char* text, std::initializer_list<const char*> voices, double hertz,
                                        double dbfs, const std::vector<std::size_t>& moments, int most_blocks_later) {
    const unsigned seed = 1;
    const Samples under = room_sounds::wandering_motor(4 * second, dbfs, seed, {hertz, 0.03, 0.7, true});
    int most_later = 0;
    double least_sent_share = 1;
    for (const char* voice : voices) {
        const Samples said = test::at_level(spoken(text, voice), -20);
        for (const std::size_t at : moments) {
            SCOPED_TRACE(testing::Message() << voice << " " << at << " samples into the motor");
            const auto [alone, alone_cuts, sent_alone] = heard_over(said, Samples(4 * second), seed, at);
            const auto [opened, cuts, sent] = heard_over(said, under, seed, at);
            ASSERT_TRUE(alone.has_value());
            EXPECT_EQ(cuts, 0) << "cut";
            most_later = std::max(most_later, opened.value_or(1000) - *alone);
            least_sent_share = std::min(least_sent_share, sent / sent_alone);
            EXPECT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
        }
    }
    testing::Test::RecordProperty("MostBlocksLaterThanAlone", most_later);
    testing::Test::RecordProperty("LeastPercentSentOfAlone", std::to_string(100 * least_sent_share));
}

struct Motor_Under_A_Word {
    const char* name;
    double hertz, dbfs;
};

std::ostream& operator<<(std::ostream& stream, const Motor_Under_A_Word& motor) {
    return stream << motor.name;
}

struct Word_Over_A_Wandering_Motor : testing::TestWithParam<Motor_Under_A_Word> {};

/// "Hello" said over a motor at 200 Hz whose speed wanders, as loud as the word or 6 dB under it, by a voice an octave
/// under the motor or near it, goes out: the motor is taken for a machine, and its pitch comes back in the word's
/// blocks, but the word is a voice's shape from its first vowel on, through the consonant that follows it, to its
/// second syllable. It opens within 12 blocks of where it opens said at the same moment in the quiet room, and is not
/// cut.
TEST_P(Word_Over_A_Wandering_Motor, HelloOpensItSoonAfterItWouldAlone) {
    const Motor_Under_A_Word motor = GetParam();
    expect_soon_over_a_wandering_motor("Hello", {"en", "en+m3", "en-us+m7"}, motor.hertz, motor.dbfs,
                                       {5 * second / 2, 11 * second / 4}, 12);
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_Over_A_Wandering_Motor,
                         testing::Values(Motor_Under_A_Word{"AsLoudAsTheWord", 200, -20},
                                         Motor_Under_A_Word{"SixDecibelsUnderTheWord", 200, -26}),
                         testing::PrintToStringParamName());

struct Kettle_Under_A_Word {
    const char* name;
    double dbfs;
    std::vector<unsigned> seeds;
};

std::ostream& operator<<(std::ostream& stream, const Kettle_Under_A_Word& kettle) {
    return stream << kettle.name;
}

struct Word_Over_A_Boiling_Kettle : testing::TestWithParam<Kettle_Under_A_Word> {};

/// "Hello" and "Yes." said 4 s into a kettle on the boil, as loud as it or 5 dB under it, go out. Its bubbles burst
/// 150 times a second, each a short breath heard, and the word's blocks are shaped as they are; but a word's vowel
/// repeats as a voiced syllable does, and the block after such a block is of that syllable, though its repeat dips as
/// the vowel ends. Each opens within 25 blocks and is not cut.
TEST_P(Word_Over_A_Boiling_Kettle, GoesOut) {
    constexpr int most_blocks = 25;
    const Kettle_Under_A_Word kettle = GetParam();
    int latest_opening = 0;
    double fewest_sent = 1;
    for (const unsigned seed : kettle.seeds) {
        const Samples under = room_sounds::kettle_boiling(6 * second, kettle.dbfs, seed);
        for (const char* voice : {"en", "en+f3"}) {
            for (const char* text : {"Hello", "Yes."}) {
                SCOPED_TRACE(testing::Message() << voice << " '" << text << "' seed " << seed);
                const Samples said = test::at_level(spoken(text, voice), -20);
                const auto [opened, cuts, sent] = heard_over(said, under, seed, 4 * second);
                latest_opening = std::max(latest_opening, opened.value_or(1000));
                fewest_sent = std::min(fewest_sent, sent);
                EXPECT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
                EXPECT_EQ(cuts, 0) << "cut";
            }
        }
    }
    RecordProperty("LatestOpening", latest_opening);
    RecordProperty("FewestPercentSent", std::to_string(100 * fewest_sent));
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_Over_A_Boiling_Kettle,
                         testing::Values(Kettle_Under_A_Word{"AsLoudAsTheWord", -20, {1, 2}},
                                         Kettle_Under_A_Word{"FiveDecibelsOverTheWord", -15, {1}}),
                         testing::PrintToStringParamName());

/// "Hello" said as loud as a kettle on the boil, 4 s into it, is heard from the rising edge of its first vowel, not
/// only once the vowel repeats as a voiced syllable does: the vowel's first blocks are shaped as the kettle's bubbles,
/// short breaths heard, and repeat short of a syllable's strength, but each holds the pitch of the one before and
/// repeats better than it did, as a voice settling into its pulses does. It opens within 12 blocks of where it opens
/// said at the same moment in the quiet room, and is not cut.
TEST(Voice_Activation, HelloOverABoilingKettleOpensItFromItsVowelsRisingEdge) {
    constexpr int most_blocks_later = 12;
    int most_later = 0;
    for (const unsigned seed : {1U, 2U}) {
        const Samples under = room_sounds::kettle_boiling(6 * second, -20, seed);
        for (const char* voice : {"en+f3", "en+f4"}) {
            SCOPED_TRACE(testing::Message() << voice << " seed " << seed);
            const Samples said = test::at_level(spoken("Hello", voice), -20);
            const auto [alone, alone_cuts, sent_alone] = heard_over(said, Samples(6 * second), seed, 4 * second);
            const auto [opened, cuts, sent] = heard_over(said, under, seed, 4 * second);
            ASSERT_TRUE(alone.has_value());
            EXPECT_EQ(cuts, 0) << "cut";
            most_later = std::max(most_later, opened.value_or(1000) - *alone);
            EXPECT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
        }
    }
    RecordProperty("MostBlocksLaterThanAlone", most_later);
}

struct Word_On_A_Kettle {
    const char* name;
    const char* text;
    const char* voice;
    unsigned seed;
};

std::ostream& operator<<(std::ostream& stream, const Word_On_A_Kettle& word) {
    return stream << word.name;
}

struct Word_Over_A_Boiling_Kettle_Once_Its_Pitch_Holds : testing::TestWithParam<Word_On_A_Kettle> {};

/// A word said as loud as a kettle on the boil, 4 s into it, is heard once its vowel holds one pitch: the kettle's
/// bubbles are short breaths heard, and the vowel's first blocks are shaped as they are and stand out of the room as
/// they do, but a bubble's chirp glides and holds no period from one block to the next, while a voice's pulses do. It
/// opens within 16 blocks of where it opens said at the same moment in the quiet room, and is not cut.
TEST_P(Word_Over_A_Boiling_Kettle_Once_Its_Pitch_Holds, OpensSoonAfterItWouldAlone) {
    constexpr int most_blocks_later = 16;
    const Word_On_A_Kettle word = GetParam();
    const Samples said = test::at_level(spoken(word.text, word.voice), -20);
    const auto [alone, alone_cuts, sent_alone] = heard_over(said, Samples(6 * second), word.seed, 4 * second);
    const auto [opened, cuts, sent] =
        heard_over(said, room_sounds::kettle_boiling(6 * second, -20, word.seed), word.seed, 4 * second);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(cuts, 0) << "cut";
    EXPECT_THAT(opened, testing::Optional(testing::Le(*alone + most_blocks_later)));
    RecordProperty("BlocksLaterThanAlone", opened.value_or(1000) - *alone);
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Word_Over_A_Boiling_Kettle_Once_Its_Pitch_Holds,
                         testing::Values(Word_On_A_Kettle{"Hello", "Hello", "en", 2},
                                         Word_On_A_Kettle{"SevenInADeepVoice", "seven", "en+m3", 2},
                                         Word_On_A_Kettle{"SevenInADeeperVoice", "seven", "en+m1", 2},
                                         Word_On_A_Kettle{"SevenInADeepVoiceOverAnotherKettle", "seven", "en+m3", 3}),
                         testing::PrintToStringParamName());

struct Yes_Under_A_Word {
    const char* name;
    double hertz;
    std::size_t at; ///< How far into the motor the word begins.
};

std::ostream& operator<<(std::ostream& stream, const Yes_Under_A_Word& motor) {
    return stream << motor.name;
}

struct Yes_Over_A_Wandering_Motor : testing::TestWithParam<Yes_Under_A_Word> {};

/// "Yes." said over a motor whose speed wanders, as loud as the word, goes out in deep and middle voices alike: the
/// motor masks its glide, but its vowel climbs far above the pitch to its formant, which the motor never does, even
/// where the vowel, mixed with the motor's partials, leaves the whitening less to take than the motor alone. It opens
/// within 20 blocks of where it opens said at the same moment in the quiet room, and is not cut.
TEST_P(Yes_Over_A_Wandering_Motor, OpensItSoonAfterItWouldAlone) {
    const Yes_Under_A_Word motor = GetParam();
    expect_soon_over_a_wandering_motor("Yes.", {"en", "en+m3", "en-029+m1", "en-us+m7"}, motor.hertz, -20, {motor.at},
                                       20);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Yes_Over_A_Wandering_Motor,
    testing::Values(Yes_Under_A_Word{"At200HertzAfterTwoAndAHalfSeconds", 200, 5 * second / 2},
                    Yes_Under_A_Word{"At200HertzAfterTwoAndThreeQuarterSeconds", 200, 11 * second / 4},
                    Yes_Under_A_Word{"At250HertzAfterTwoAndAHalfSeconds", 250, 5 * second / 2},
                    Yes_Under_A_Word{"At250HertzAfterTwoAndThreeQuarterSeconds", 250, 11 * second / 4}),
    testing::PrintToStringParamName());

/// "Yes." said in a middle voice under a motor at 250 Hz whose speed wanders, 6 dB louder than the word, goes out too:
/// the motor's partials, which its wandering smears as they hold the floor, are still the multiples of one pitch and no
/// slow ring's modes, and what the word brings over them is new. It opens within 20 blocks of where it opens said at
/// the same moment in the quiet room, and is not cut.
TEST(Voice_Activation, YesUnderALouderWanderingMotorOpensItSoonAfterItWouldAlone) {
    expect_soon_over_a_wandering_motor("Yes.", {"en+m3"}, 250, -14, {11 * second / 4}, 20);
}

struct Word_Under_A_Motor {
    const char* name;
    const char* text;
    const char* voice;
    double hertz, dbfs;
    std::vector<std::size_t> moments; ///< How far into the motor the word begins.
    int most_blocks_later;
};

std::ostream& operator<<(std::ostream& stream, const Word_Under_A_Motor& word) {
    return stream << word.name;
}

struct Word_An_Octave_Under_A_Wandering_Motor : testing::TestWithParam<Word_Under_A_Motor> {};

/// A word said by a voice about an octave under a motor whose speed wanders goes out: its pitch is a whole multiple of
/// the motor's, which has held for a second, and half of its partials fall on the motor's, but those between them are
/// the voice's own and new. Said with the motor 10 dB under it, it opens within 8 blocks of where it opens said at the
/// same moment in the quiet room; as loud as the motor or under it, within 20; and it is not cut.
TEST_P(Word_An_Octave_Under_A_Wandering_Motor, OpensItSoonAfterItWouldAlone) {
    const Word_Under_A_Motor word = GetParam();
    expect_soon_over_a_wandering_motor(word.text, {word.voice}, word.hertz, word.dbfs, word.moments,
                                       word.most_blocks_later);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Word_An_Octave_Under_A_Wandering_Motor,
    testing::Values(
        Word_Under_A_Motor{"YesOverAMotorTenDecibelsUnderIt", "Yes.", "en-us+m7", 200, -30, {5 * second / 2}, 8},
        Word_Under_A_Motor{"NoOverAMotorAsLoud", "No.", "en-us+m7", 250, -20, {5 * second / 2, 11 * second / 4}, 20},
        Word_Under_A_Motor{"HelloInADeeperVoiceOverAMotorAsLoud", "Hello", "en-029+m1", 250, -20, {5 * second / 2}, 20},
        Word_Under_A_Motor{"SevenUnderAMotorSixDecibelsOverIt", "seven", "en-us+m7", 200, -14, {5 * second / 2}, 20},
        Word_Under_A_Motor{
            "YesInADeeperVoiceUnderAMotorSixDecibelsOverIt", "Yes.", "en-029+m1", 250, -14, {5 * second / 2}, 20}),
    testing::PrintToStringParamName());

/// "Hello" said as loud as a motor at 200 Hz whose speed wanders, in a deep voice about an octave and a half under it,
/// goes out too: its "e" is short, and its smoothed climb above the pitch reaches no vowel's before the "l", but the
/// "e" climbs 8 dB and more above the pitch at once, and stays above the motor's ripple from one block to the next. It
/// opens within 12 blocks of where it opens said at the same moment in the quiet room, and is not cut.
TEST(Voice_Activation, HelloInADeepVoiceOverAWanderingMotorOpensItSoonAfterItWouldAlone) {
    expect_soon_over_a_wandering_motor("Hello", {"en-029+m1"}, 200, -20, {5 * second / 2, 11 * second / 4}, 12);
}

} // namespace
} // namespace com::zentravox::audio
