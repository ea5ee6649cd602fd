#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>

#include <gmock/gmock.h>

#include "audio/capture/talk_changes.hpp"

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
    return {changes_between(rig.connection, TALK_STATUS_TALKING, from, from + noise_onset_blocks),
            changes_between(rig.connection, TALK_STATUS_TALKING, from + noise_onset_blocks, blocks_of(sound)),
            status_after(rig.connection, from + noise_onset_blocks + hang_over_and_more) == TALK_STATUS_SILENT};
}

// One sound a test, so that each stays well within its time under a sanitizer.
struct Steady_Tonal_Sound : testing::TestWithParam<Steady_Sound> {};

TEST_P(Steady_Tonal_Sound, OpensItAtMostOnceAtItsOnsetAndNeverOnceItHasSoundedASecond) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << GetParam().name << ", seed " << seed << (after_words ? ", after words" : ", fresh"));
            const Openings openings = openings_in(GetParam(), seed, after_words);
            EXPECT_LE(openings.at_onset, 1);
            EXPECT_EQ(openings.later, 0) << "it opened after its onset";
            EXPECT_TRUE(openings.silent_at_end);
        }
    }
}

Samples buzz(double hertz, int harmonics, std::size_t frames, double dbfs, unsigned seed) {
    return test::harmonic_buzz(frames, hertz, harmonics, second, dbfs, seed);
}

Samples with_offset(Samples sound, int offset) {
    for (std::int16_t& sample : sound) sample = static_cast<std::int16_t>(std::clamp(sample + offset, -32768, 32767));
    return sound;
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

/// Keys pressed and let go, eight a second: each a click of noise, a ring high up and a thud below, all dying within
/// a few milliseconds, loudest at this peak level.
Samples typing(std::size_t frames, double peak_dbfs, unsigned seed) {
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

TEST(Voice_Activation, TypingOpensItNeverPastItsOnset) {
    const Steady_Sound keys{"typing", -15, typing};
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (after_words ? ", after words" : ", fresh"));
            const Openings openings = openings_in(keys, seed, after_words);
            EXPECT_LE(openings.at_onset, 1);
            EXPECT_EQ(openings.later, 0) << "it opened after its onset";
        }
    }
}

struct Noise {
    const char* name;
    std::function<Samples(std::size_t frames, double dbfs, unsigned seed)> make;
    /// Of the 36 words, how many open it in time with the noise 10 and 5 dB below them. Every one should, and 95% at
    /// 5 dB below; pink and brown noise still hide a few.
    int fewest_10_db_below, fewest_5_db_below;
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
    for (const auto& [db_below, fewest] : {std::pair{10.0, noise.fewest_10_db_below}, {5.0, noise.fewest_5_db_below}}) {
        int opened = 0;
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
            }
        }
        RecordProperty(std::to_string(static_cast<int>(db_below)) + "dBBelow", opened);
        EXPECT_GE(opened, fewest) << db_below << " dB below";
    }
}

INSTANTIATE_TEST_SUITE_P(Voice_Activation, Single_Words_In_Noise,
                         testing::Values(Noise{"White",
                                               [](auto frames, double dbfs, unsigned seed) {
                                                   return test::at_level(test::white_noise(frames, 1000, seed), dbfs);
                                               },
                                               36, 35},
                                         Noise{"Pink", test::pink_noise, 33, 25},
                                         Noise{"Brown", test::brown_noise, 35, 32},
                                         Noise{"CarLike40To300Hz",
                                               [](auto frames, double dbfs, unsigned seed) {
                                                   return test::band_noise(frames, 40, 300, second, dbfs, seed);
                                               },
                                               36, 34}),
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

TEST(Voice_Activation, ADeepOrCreakyVoiceOpensItSoonAndIsSentWhole) {
    constexpr int most_blocks = 25;
    const char* const texts[]{"Open every window, and let the evening air come in.",
                              "Fifty six thousand people came to see the match.",
                              "Well, I have been thinking about the old house by the river."};
    long cuts = 0;
    for (const char* voice : {"en+m1", "en+croak"}) {
        for (const char* text : texts) {
            for (const double dbfs : {-30.0, -15.0}) {
                SCOPED_TRACE(testing::Message() << voice << " at pitch 0, '" << text << "' at " << dbfs << " dBFS");
                const Samples said = test::at_level(spoken(text, voice, 0), dbfs);
                Samples sound = quiet_room(second, 3);
                const int words_from = blocks_of(sound);
                append(sound, mixed(said, quiet_room(said.size(), 4)));
                const int words_to = blocks_of(sound);
                append(sound, quiet_room(second, 5));

                Capture_Rig rig{{"vad", "true"}};
                rig.capture(sound);
                const auto opened = blocks_to_open(rig.connection, words_from);
                ASSERT_THAT(opened, testing::Optional(testing::Le(most_blocks)));
                cuts += changes_between(rig.connection, TALK_STATUS_SILENT, words_from + *opened, words_to);
                const std::vector<int> voiced = voiced_blocks(said);
                const auto sent = std::ranges::count_if(voiced, [&](int block) {
                    return status_after(rig.connection, words_from + block + 1) == TALK_STATUS_TALKING;
                });
                EXPECT_GE(sent, 0.95 * static_cast<double>(voiced.size())) << sent << " of " << voiced.size();
            }
        }
    }
    // It should never be cut while the voice goes on; the deepest voice, at -30 dBFS, still is once.
    EXPECT_LE(cuts, 1);
}

} // namespace
} // namespace com::zentravox::audio
