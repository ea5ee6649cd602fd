/*
 * Plays synthetic speech, noise and tones through the capture chain and checks what comes out: how
 * far levels fall or rise, when the talk status opens and shuts, and which pitch survives
 * encoding. A test builds its sound piece by piece, noting with `blocks_of` the block at which
 * each piece starts, sets the stages it needs on a fresh `Capture_Rig`, and only then captures.
 * The rig gathers the processed samples, and its connection the encoded frames and the status
 * changes, which are read afterwards by those block numbers. Both build up over successive
 * captures on one rig, so a test that judges only the last capture clears the frames first.
 */
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

#include <gmock/gmock.h>

#include "audio/capture/capture_rig.hpp"
#include "audio/capture/stock_decoder.hpp"
#include "audio/capture/talk_changes.hpp"

namespace com::zentravox::audio {
namespace {

using namespace talk_changes;
using test::level_db;

Samples speech() {
    return test::synthetic_speech(
        "The quick brown fox jumps over the lazy dog, and then it runs all the way home, "
        "where a warm meal and a long night of sleep are waiting.",
        second);
}

// Leaves out the first half, in which the stages are still adapting. The view points into the
// sound given, so that sound must outlive it.
Sample_View second_half(const Samples& sound) {
    return Sample_View(sound).last(sound.size() / 2);
}

/// By how many decibels the chain lowers a sound, once it has adapted.
double loss_through(Capture_Rig&& rig, const Samples& microphone, const Samples& loudspeaker = {}) {
    rig.capture(microphone, loudspeaker);
    // Positive when the chain makes the sound quieter, negative when it lifts it: -20 dBFS in and
    // -42 out is a loss of 22. Each side is halved by its own length.
    return level_db(second_half(microphone)) - level_db(second_half(rig.processed));
}

TEST(Sound_Quality, EchoAndSteadyNoiseFallWhileSpeechStays) {
    const Samples played = speech();
    // The echo is the played speech 40 ms late (a 25th of a second of zeros) and at half
    // amplitude, about 6 dB down. It is then cut to the length of what was played, so that
    // microphone and loudspeaker cover the same time.
    Samples echo(second / 25);
    for (const std::int16_t sample : played) echo.push_back(sample / 2);
    echo.resize(played.size());
    const Samples silence(played.size());

    // The three bounds belong together: the echo falls with cancellation on, stays with it off, so
    // that no other stage can take the credit, and speech at the microphone stays when the
    // loudspeaker plays only silence.
    EXPECT_GE(loss_through({{"aec", "true"}}, echo, played), 20);
    EXPECT_LT(loss_through({{"aec", "false"}}, echo, played), 3);
    EXPECT_LT(loss_through({{"aec", "true"}}, played, silence), 3);

    // Five seconds, of which the last two and a half are measured, leave the noise suppression
    // time to learn the noise.
    const Samples noise = test::white_noise(5 * second, 1000);
    EXPECT_GE(loss_through({{"denoise", "true"}}, noise), 10);
    EXPECT_LT(loss_through({{"denoise", "false"}}, noise), 1);
}

TEST(Sound_Quality, AMonoEchoIsCancelledAsTheSameEchoOnBothSidesOfAStereoLoudspeaker) {
    for (const int rate : {48000, 44100, 16000}) {
        SCOPED_TRACE(rate);
        const Samples played = test::synthetic_speech("The echo comes back a little later.", rate);
        Samples echo(static_cast<std::size_t>(rate / 25));
        for (const std::int16_t sample : played) echo.push_back(static_cast<std::int16_t>(sample / 2));
        echo.resize(played.size());
        const auto cancelled = [&](const Samples& loudspeaker, std::uint32_t channels) {
            // Each call starts from a new rig, so that nothing learnt from the mono loudspeaker
            // helps the stereo run.
            Capture_Rig rig({.rate = rate});
            for (const char* stage : {"aec", "agc", "denoise"}) rig.pre_processor->setConfigValue(stage, "true");
            rig.capture(echo, loudspeaker, channels);
            return std::pair{rig.processed, rig.connection.frames};
        };
        const auto mono = cancelled(played, 1);
        // Measured over the whole sound, the time before the canceller has adapted included, hence
        // a lower bound than the 20 dB asked of the second half elsewhere.
        EXPECT_GE(level_db(echo) - level_db(mono.first), 10);
        // Compares processed samples and encoded frames for exact equality, not for likeness. Two
        // equal sides must therefore reduce to the very samples of the mono loudspeaker; a
        // rounding difference of one step in that mix is enough to fail here.
        EXPECT_EQ(mono, cancelled(test::interleave({played, played}), 2));
    }
}

TEST(Sound_Quality, GainControlLiftsQuietSpeech) {
    Samples quiet = speech();
    // A twentieth of the amplitude is 26 dB less. Gain shows up as a negative loss, so the run
    // with gain control must come out more than 3 dB below the run without it.
    for (std::int16_t& sample : quiet) sample /= 20;
    EXPECT_LT(loss_through({{"agc", "true"}}, quiet), loss_through({{"agc", "false"}}, quiet) - 3);
}

TEST(Sound_Quality, VoiceActivationOpensOnSpeechAlone) {
    Capture_Rig rig{{"vad", "true"}};
    rig.capture(Samples(second));
    EXPECT_THAT(rig.connection.changes, testing::IsEmpty());

    rig.capture(speech());
    rig.capture(Samples(second));
    ASSERT_GE(rig.connection.changes.size(), 2u);
    // The silent second before the speech fills blocks 0 to 99 at 10 ms each, so this allows 25
    // blocks, or 250 ms, from the start of the speech to the first change.
    EXPECT_LT(rig.connection.changes.front().first, 100 + 25);
    EXPECT_EQ(rig.connection.changes.back().second, TALK_STATUS_SILENT);
    // Frames last 20 ms, so the 100 taken off stand for two seconds, as long as the silences
    // before and after the speech together.
    EXPECT_GT(rig.connection.frames_with_voice(), 0.8 * (rig.connection.frames.size() - 100));

    // Steady noise may not open it even once, from its first block on, at levels 40 dB apart. Each
    // amplitude has its own rig, so that the quieter noise does not prepare the chain for the
    // louder.
    for (const double amplitude : {100, 1000, 10000}) {
        Capture_Rig noisy{{"vad", "true"}};
        noisy.capture(test::white_noise(3 * second, amplitude));
        EXPECT_THAT(noisy.connection.changes, testing::IsEmpty()) << amplitude;
    }
}

/// Speech that begins with a vowel, so that its first block is already voice.
const Samples& open_vowels() {
    // Synthesised on the first call and then shared by the tests, which scale copies of it through
    // `at_level`.
    static const Samples sound = test::synthetic_speech("Open every window, and let the evening air come in.", second);
    return sound;
}

TEST(Voice_Activation, SteadyNoiseAfterSpeechKeepsItShutAndSpeechOpensItAgain) {
    const struct {
        double speech_db, noise_db;
        unsigned seed;
    } cases[]{{-30, -40, 1}, {-30, -30, 2}, {-30, -20, 3}, {-20, -40, 2}, {-20, -30, 3},
              {-20, -20, 1}, {-10, -40, 3}, {-10, -30, 1}, {-10, -20, 2}};
    for (const auto& [speech_db, noise_db, seed] : cases) {
        SCOPED_TRACE(testing::Message() << "speech at " << speech_db << " dBFS, noise at " << noise_db << ", seed "
                                        << seed);
        const Samples words = test::at_level(open_vowels(), speech_db);
        // One stretch of noise is brought to its level as a whole and then divided: ten seconds
        // alone, and the part right after them under the second words. The noise therefore runs on
        // without a jump in level or a seam that could itself pass for an onset.
        const Samples noise = test::at_level(test::white_noise(12 * second + words.size(), 1000, seed), noise_db);
        Samples sound(second / 2);
        const int first_words = blocks_of(sound);
        append(sound, words);
        const int quiet_from = blocks_of(sound);
        append(sound, Samples(noise.begin(), noise.begin() + 10 * second));
        const int second_words = blocks_of(sound);
        append(sound, mixed(words, Sample_View(noise).subspan(10 * second)));

        Capture_Rig rig{{"vad", "true"}};
        rig.capture(sound);
        // `blocks_to_open` yields an empty optional if talking never starts, which fails this
        // matcher just as opening too late does.
        EXPECT_THAT(blocks_to_open(rig.connection, first_words), testing::Optional(testing::Le(most_blocks_to_open)));
        EXPECT_EQ(status_after(rig.connection, quiet_from + hang_over_and_more), TALK_STATUS_SILENT);
        EXPECT_FALSE(opens_between(rig.connection, quiet_from, second_words)) << "noise opened it";
        // Opening again is asked only where the words stand at least 10 dB above the noise. At -30
        // against -40 it is checked; at -30 against -20, where the noise is the louder, only
        // staying shut during the noise counts.
        if (speech_db - noise_db >= 10) {
            EXPECT_THAT(blocks_to_open(rig.connection, second_words),
                        testing::Optional(testing::Le(most_blocks_to_open)));
        }
    }
}

TEST(Voice_Activation, SpeechOpensItThroughSteadyNoiseTenDecibelsBelow) {
    for (const bool pink : {false, true}) {
        for (const double speech_db : {-30, -20, -10}) {
            SCOPED_TRACE(testing::Message() << (pink ? "pink" : "white") << " noise, speech at " << speech_db);
            const Samples words = test::at_level(open_vowels(), speech_db);
            // Six seconds more than the words: three of noise before them, in which the chain can
            // learn it, and three after, in which it has to shut and stay shut.
            const std::size_t frames = 6 * second + words.size();
            const Samples noise = pink ? test::pink_noise(frames, speech_db - 10, 7)
                                       : test::at_level(test::white_noise(frames, 1000, 7), speech_db - 10);
            Samples sound(noise.begin(), noise.begin() + 3 * second);
            const int first_words = blocks_of(sound);
            // The offset into the noise is the length of the sound so far, so sample n of the
            // noise always lies under sample n of the sound. The tail appended below relies on the
            // same match; adding anything to the sound but these pieces would shift the noise
            // against it.
            append(sound, mixed(words, Sample_View(noise).subspan(sound.size())));
            const int quiet_from = blocks_of(sound);
            append(sound, Samples(noise.begin() + static_cast<std::ptrdiff_t>(sound.size()), noise.end()));

            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            EXPECT_FALSE(opens_between(rig.connection, 0, first_words)) << "noise opened it";
            EXPECT_THAT(blocks_to_open(rig.connection, first_words),
                        testing::Optional(testing::Le(most_blocks_to_open)));
            EXPECT_EQ(status_after(rig.connection, quiet_from + hang_over_and_more), TALK_STATUS_SILENT);
            EXPECT_FALSE(opens_between(rig.connection, quiet_from, blocks_of(sound))) << "noise opened it";
        }
    }
}

TEST(Voice_Activation, SpeechThatStartsWithAShortVowelBetweenConsonantsOpensItSoonInNoise) {
    // The first vowel lasts a few blocks, framed by fricatives that are no voice; heard in quiet, the third block of
    // voice comes 12 or 13 blocks after the words begin.
    constexpr int most_blocks = 16;
    const struct {
        const char* voice;
        const char* text;
        double db_below;
    } cases[]{
        {"en+m3", "Fifty six thousand people came to see the match.", 10},
        {"en+m3", "Fish and chips for six, please.", 10},
        {"en+m3", "Sixty fifth street is closed.", 10},
        {"en-us", "Fifty six thousand people came to see the match.", 5},
        {"en", "Fix it before the storm.", 5},
    };
    for (const auto& [voice, text, db_below] : cases) {
        SCOPED_TRACE(testing::Message() << voice << " '" << text << "' in white noise " << db_below << " dB below");
        const Samples words = test::at_level(test::synthetic_speech(text, second, voice), -20);
        const std::size_t frames = 4 * second + words.size();
        // The words are set to -20 dBFS, so a case of 10 dB below puts the noise at -30 and one of
        // 5 dB at -25.
        const Samples noise = test::at_level(test::white_noise(frames, 1000, 9), -20 - db_below);
        Samples sound(noise.begin(), noise.begin() + 3 * second);
        const int words_from = blocks_of(sound);
        append(sound, mixed(words, Sample_View(noise).subspan(sound.size())));

        Capture_Rig rig{{"vad", "true"}};
        rig.capture(sound);
        EXPECT_FALSE(opens_between(rig.connection, 0, words_from)) << "noise opened it";
        // Counted from the start of the words, not of the vowel, so the 160 ms allowed include the
        // opening consonant. This is why the limit is its own and not `most_blocks_to_open`.
        EXPECT_THAT(blocks_to_open(rig.connection, words_from), testing::Optional(testing::Le(most_blocks)));
    }
}

/// Talking starts soon after the voice does, never stops while it goes on, and stops after the hold.
void expect_open_throughout(const Recording_Connection& connection, int first_block, int last_block) {
    // The assertion below returns from this helper alone, before the empty optional would be read;
    // the calling test goes on with its next case.
    const auto opened = blocks_to_open(connection, first_block);
    ASSERT_THAT(opened, testing::Optional(testing::Le(most_blocks_to_open)));
    // The search starts at the block where talking began: with a voice from block 50 that opens it
    // after 5, closings count from block 55 on.
    EXPECT_EQ(changes_between(connection, TALK_STATUS_SILENT, first_block + *opened, last_block), 0)
        << "cut while the voice goes on";
    EXPECT_EQ(status_after(connection, last_block + hang_over_and_more), TALK_STATUS_SILENT);
}

TEST(Voice_Activation, SpeechOpensItQuietFadedInInAnyVoiceAndNoiseAndALongMonologueNeverShutsIt) {
    const std::string sentence = "Open every window, and let the evening air come in.";
    const std::string monologue =
        "Well, I have been thinking about what we should do with the old house by the river, and I keep coming back "
        "to the same idea, which is that we ought to fix the roof first and then paint the walls and then see whether "
        "the garden can be saved and whether the fence along the road can be mended before the winter comes and the "
        "rain makes everything harder and slower and much more expensive than any of us would like it to be";
    const auto faded_in = [](Samples sound) {
        for (std::size_t i = 0; i < sound.size(); ++i) {
            // The gain climbs in a straight line from 0 to 1 over a second and a half, so it is
            // one half after 0.75 s, and stays at 1 from there on.
            sound[i] = static_cast<std::int16_t>(sound[i] * std::min(1.0, static_cast<double>(i) / (1.5 * second)));
        }
        return sound;
    };
    using Noise = std::function<Samples(std::size_t frames)>;
    const Noise quiet_room = [](std::size_t frames) { return test::pink_noise(frames, -75, 5); };
    const struct {
        const char* name;
        Samples words;
        Noise background;
    } cases[]{
        {"at -40 dBFS in a quiet room", test::at_level(open_vowels(), -40), quiet_room},
        {"faded in", faded_in(test::at_level(open_vowels(), -20)), [](std::size_t frames) { return Samples(frames); }},
        {"in white noise 5 dB below", test::at_level(open_vowels(), -20),
         [](std::size_t frames) { return test::at_level(test::white_noise(frames, 1000, 5), -25); }},
        {"in pink noise 5 dB below", test::at_level(open_vowels(), -20),
         [](std::size_t frames) { return test::pink_noise(frames, -25, 5); }},
        {"in brown noise 5 dB below", test::at_level(open_vowels(), -20),
         [](std::size_t frames) { return test::brown_noise(frames, -25, 5); }},
        {"in brown noise 10 dB below", test::at_level(open_vowels(), -20),
         [](std::size_t frames) { return test::brown_noise(frames, -30, 6); }},
        {"of a woman", test::at_level(test::synthetic_speech(sentence, second, "en+f3"), -20), quiet_room},
        {"of an American", test::at_level(test::synthetic_speech(sentence, second, "en-us"), -20), quiet_room},
        {"of a 22 s monologue", test::at_level(test::synthetic_speech(monologue, second), -20), quiet_room},
    };
    for (const auto& [name, words, background] : cases) {
        SCOPED_TRACE(name);
        // One second of the background comes before the words and two after, the latter so that
        // the status can still be read once the hold has run out.
        const Samples noise = background(words.size() + 3 * second);
        Samples sound(noise.begin(), noise.begin() + second);
        const int words_from = blocks_of(sound);
        append(sound, mixed(words, Sample_View(noise).subspan(second)));
        const int words_to = blocks_of(sound);
        append(sound, Samples(noise.begin() + static_cast<std::ptrdiff_t>(sound.size()), noise.end()));

        Capture_Rig rig{{"vad", "true"}};
        rig.capture(sound);
        EXPECT_FALSE(opens_between(rig.connection, 0, words_from)) << "noise opened it";
        expect_open_throughout(rig.connection, words_from, words_to);
    }
}

TEST(Voice_Activation, AHeldVowelKeepsItOpenToItsEnd) {
    const struct {
        double seconds;
        const char* voice;
        double dbfs;
        bool after_words;
    } cases[]{{1.2, "en", -20, false}, {1.2, "en+f3", -30, true}, {2, "en+f3", -20, false}, {2, "en", -10, true},
              {3, "en", -30, false},   {3, "en+f3", -20, true},   {5, "en+m3", -40, false}, {5, "en-us", -20, true}};
    for (const auto& [seconds, voice, dbfs, after_words] : cases) {
        SCOPED_TRACE(testing::Message() << seconds << " s of " << voice << " at " << dbfs << " dBFS"
                                        << (after_words ? " after words" : ""));
        Samples sound(second / 2);
        // The silent second after the words lets talking stop again, so that the vowel has to open
        // it anew and is not merely carried by the hold of the words.
        if (after_words) {
            append(sound, test::at_level(open_vowels(), dbfs));
            append(sound, Samples(second));
        }
        const int vowel_from = blocks_of(sound);
        append(sound, test::at_level(test::held_vowel(seconds, second, voice), dbfs));
        const int vowel_to = blocks_of(sound);
        append(sound, Samples(2 * second));

        Capture_Rig rig{{"vad", "true"}};
        rig.capture(sound);
        expect_open_throughout(rig.connection, vowel_from, vowel_to);
    }
}

TEST(Voice_Activation, AVoiceOnEitherSideOfAStereoDeviceOpensIt) {
    Samples voice(second / 2);
    const int words_from = blocks_of(voice);
    append(voice, test::at_level(open_vowels(), -20));
    append(voice, Samples(second));
    // As long as the voice, since the two are interleaved sample by sample. The order in the
    // vector picks the side: the voice second puts it on the right, where a detector that listens
    // to the first channel alone would miss it.
    const Samples silence(voice.size());
    for (const bool right : {false, true}) {
        for (const char* mode : {"0", "2"}) {
            SCOPED_TRACE(testing::Message() << "voice on the " << (right ? "right" : "left") << ", mode " << mode);
            Capture_Rig rig({.channels = 2});
            rig.pre_processor->setConfigValue("vad", "true");
            rig.pre_processor->setConfigValue("vad_mode", mode);
            rig.capture(test::interleave(right ? std::vector{silence, voice} : std::vector{voice, silence}));
            EXPECT_THAT(blocks_to_open(rig.connection, words_from),
                        testing::Optional(testing::Le(most_blocks_to_open)));
        }
    }
}

/// One 10 ms block of digital silence every 250 ms, as a device that drops out now and then gives.
Samples with_dropouts(Samples sound) {
    // The first gap starts after 125 ms. A block that would reach past the end is left out, so a
    // sound shorter than that comes back unchanged; six seconds get 24 gaps.
    for (std::size_t at = second / 8; at + block_frames <= sound.size(); at += second / 4) {
        std::fill_n(sound.begin() + static_cast<std::ptrdiff_t>(at), block_frames, 0);
    }
    return sound;
}

// Sound and silence in turn, 250 ms each, starting with sound. The last gap is cut to what is
// left, or the fill would run past the end.
Samples pulsed(Samples sound) {
    for (std::size_t at = second / 4; at < sound.size(); at += second / 2) {
        std::fill_n(sound.begin() + static_cast<std::ptrdiff_t>(at),
                    std::min<std::size_t>(second / 4, sound.size() - at), 0);
    }
    return sound;
}

/// The sound swelling and fading by 12 dB three times a second, loudest at its own level.
Samples swelling(Samples sound) {
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // Runs between -12 and 0 dB, so the gain lies between about a quarter and one and cannot
        // push a sample out of range: 10000 swings between about 2512 and 10000.
        const double decibels = 6 * (std::sin(2 * std::numbers::pi * 3 * static_cast<double>(i) / second) - 1);
        sound[i] = static_cast<std::int16_t>(std::lround(sound[i] * std::pow(10, decibels / 20)));
    }
    return sound;
}

struct Steady_Noise {
    const char* name;
    std::function<Samples(std::size_t frames, double dbfs, unsigned seed)> make;
};

// Lets the test framework print a parameter by its name. It must stay in the namespace of the type
// to be found.
std::ostream& operator<<(std::ostream& stream, const Steady_Noise& noise) {
    return stream << noise.name;
}

// One kind a test, so that each stays well within its time under a sanitizer.
struct Steady_Noise_Of_Any_Colour : testing::TestWithParam<Steady_Noise> {};

TEST_P(Steady_Noise_Of_Any_Colour, OpensItAtMostOnceAtItsOnset) {
    const Steady_Noise& noise = GetParam();
    constexpr int onset_blocks = 100;
    for (const auto& [dbfs, seed] : {std::pair{-40.0, 1u}, {-30.0, 2u}, {-20.0, 3u}}) {
        for (const bool after_words : {false, true}) {
            SCOPED_TRACE(testing::Message() << noise.name << " at " << dbfs << " dBFS, seed " << seed
                                            << (after_words ? ", after words" : ", fresh"));
            Samples sound;
            if (after_words) {
                append(sound, Samples(second / 2));
                append(sound, test::at_level(open_vowels(), -20));
            }
            const int noise_from = blocks_of(sound);
            append(sound, noise.make(6 * second, dbfs, seed));

            Capture_Rig rig{{"vad", "true"}};
            rig.capture(sound);
            // One opening is forgiven in the noise's first second, as an onset can resemble a
            // voice. After words the noise follows without a pause, so talking may still be on
            // when it starts; only new openings count.
            EXPECT_LE(changes_between(rig.connection, TALK_STATUS_TALKING, noise_from, noise_from + onset_blocks), 1);
            EXPECT_FALSE(opens_between(rig.connection, noise_from + onset_blocks, blocks_of(sound)))
                << "noise opened it after its onset";
            // Needed besides the check above, which counts openings: noise that opened it during
            // the onset and never let it shut again would pass that one.
            EXPECT_EQ(status_after(rig.connection, noise_from + onset_blocks + hang_over_and_more), TALK_STATUS_SILENT);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Activation, Steady_Noise_Of_Any_Colour,
    testing::Values(Steady_Noise{"CarLike40To300Hz",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     return test::band_noise(frames, 40, 300, second, dbfs, seed);
                                 }},
                    Steady_Noise{"Rumble120To180Hz",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     return test::band_noise(frames, 120, 180, second, dbfs, seed);
                                 }},
                    Steady_Noise{"Band950To1050Hz",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     return test::band_noise(frames, 950, 1050, second, dbfs, seed);
                                 }},
                    Steady_Noise{"Brown", test::brown_noise},
                    Steady_Noise{"WhiteWithDropouts",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     return with_dropouts(test::at_level(test::white_noise(frames, 1000, seed), dbfs));
                                 }},
                    Steady_Noise{"WhitePulsed250msOnAndOff",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     // The level is set before the gaps are cut, so it is that of
                                     // the bursts. With half the samples zero the whole averages
                                     // about 3 dB less.
                                     return pulsed(test::at_level(test::white_noise(frames, 1000, seed), dbfs));
                                 }},
                    Steady_Noise{"PinkSwelling12dBAt3Hz",
                                 [](auto frames, double dbfs, unsigned seed) {
                                     return swelling(test::pink_noise(frames, dbfs, seed));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sound_Quality, TheLevelMeterHearsTheBandOfTheVoiceAtEveryRate) {
    const auto decibels = [](double hertz, int rate, double amplitude) {
        Capture_Rig rig({.rate = rate});
        // Noise suppression would take a steady tone for noise and lower it before it is measured.
        rig.pre_processor->setConfigValue("denoise", "false");
        rig.capture(test::tone(hertz, rate, rate / 5, amplitude));
        float value = 0;
        EXPECT_EQ(rig.pre_processor->getInfoValueFloat("decibel_last_period", value), Error::ok);
        return value;
    };
    const float reference = decibels(1000, 48000, 10000);
    // A tenth of the amplitude is 20 dB less. The next two checks hold the meter to the same
    // reading for a tone inside the band at another device rate, and to a far lower one for a tone
    // above it; the last expects the lowest finite float for digital silence, not minus infinity.
    EXPECT_NEAR(decibels(1000, 48000, 1000), reference - 20, 0.5);
    EXPECT_NEAR(decibels(500, 16000, 10000), reference, 1);
    EXPECT_LT(decibels(4000, 16000, 10000), reference - 30);
    EXPECT_EQ(decibels(1000, 48000, 0), std::numeric_limits<float>::lowest());
}

class Device_Rate : public testing::TestWithParam<int> {};

TEST_P(Device_Rate, ATonePassesInMonoAndEachSideStaysInPlaceInStereo) {
    const int rate = GetParam();
    // A different pitch on each side makes swapped or mixed sides show up as a wrong pitch.
    const std::vector tones{test::tone(440, rate, rate / 2), test::tone(1000, rate, rate / 2)};
    for (const int channels : {1, 2}) {
        for (const bool raw_callback : {false, true}) {
            SCOPED_TRACE(std::to_string(channels) + (raw_callback ? " channels, edited" : " channels"));
            Capture_Rig rig({rate, channels, CODEC_OPUS_MUSIC, raw_callback});
            rig.pre_processor->setConfigValue("denoise", "false");
            rig.capture(channels == 1 ? tones[0] : test::interleave(tones));

            const Samples heard = decode_with_stock_library(CODEC_OPUS_MUSIC, rig.connection.frames);
            const Samples left = test::channel_of(heard, 0, 2);
            const Samples right = test::channel_of(heard, 1, 2);
            EXPECT_NEAR(test::pitch(second_half(left), second), 440, 5);
            // The music codec decodes to two channels even from a mono device, whose one tone must
            // then be heard on both.
            EXPECT_NEAR(test::pitch(second_half(right), second), channels == 1 ? 440 : 1000, 10);
            EXPECT_NEAR(level_db(second_half(left)), level_db(tones[0]), 4);
        }
    }
}

// At 11025 and 22050 Hz a 10 ms block is no whole number of samples (110.25 and 220.5), so these
// rates also try how the chain carries the remainder.
INSTANTIATE_TEST_SUITE_P(All, Device_Rate,
                         testing::Values(8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 192000, 384000),
                         testing::PrintToStringParamName());

TEST(Sound_Quality, ABlockOrEchoOfAnyShapeLeavesTheChainWorking) {
    constexpr int rate = 22050;
    Capture_Rig rig({.rate = rate, .channels = 2, .codec = CODEC_OPUS_MUSIC});
    for (const char* stage : {"aec", "vad", "agc", "typing_suppression"})
        rig.pre_processor->setConfigValue(stage, "true");
    rig.pre_processor->setConfigValue("vad_mode", "2");
    rig.capture({});
    const struct {
        std::size_t samples;
        std::uint32_t echo_rate, echo_channels;
    } blocks[]{{0, 0, 0},         {1, 48000, 2},    {3, 1, 1},          {100001, 7000, 1},
               {441, 1000000, 2}, {442, 44100, 65}, {443, 48000, 1000}, {881, 11025, 3}};
    for (const auto& [samples, echo_rate, echo_channels] : blocks) {
        Capture_Process_Sound_Info block{"mode", "device", Samples(samples, 20000)};
        // The echo disagrees with its own description: it holds seven samples more than the
        // microphone block, yet claims a single frame. In the case of 443 samples, one frame of
        // 1000 channels would need 1000 samples where 450 are given.
        block.echo_samples.emplace(samples + 7, -20000);
        block.echo_frame_count = 1;
        block.echo_sample_rate = echo_rate;
        block.echo_channels = echo_channels;
        // Nothing is checked per block. The proof is that the same rig still carries two clean
        // tones afterwards.
        rig.manager.process_sound(block);
    }
    // Echo cancellation would mix the sides. What voice activation held back goes first, as frames not to be sent.
    rig.pre_processor->setConfigValue("aec", "false");
    rig.pre_processor->setConfigValue("vad", "false");
    // Two channels of 200 ms of silence push out what the stages still hold; the frames are then
    // cleared, so that only the tones are decoded.
    rig.capture(Samples(4 * rate / 10));
    rig.connection.frames.clear();
    rig.capture(test::interleave({test::tone(440, rate, rate / 2), test::tone(1000, rate, rate / 2)}));
    const Samples heard = decode_with_stock_library(CODEC_OPUS_MUSIC, rig.connection.frames);
    EXPECT_NEAR(test::pitch(second_half(test::channel_of(heard, 0, 2)), second), 440, 5);
    EXPECT_NEAR(test::pitch(second_half(test::channel_of(heard, 1, 2)), second), 1000, 10);
}

TEST(Sound_Quality, ATonePassesEachCodecAfterASwitch) {
    Capture_Rig rig({.rate = 44100, .channels = 2, .codec = CODEC_OPUS_MUSIC});
    rig.pre_processor->setConfigValue("denoise", "false");
    // 51 blocks of 10 ms make 25 frames of 20 ms and leave half a frame waiting in the encoder. If
    // a switch kept that half, the next codec would reach 26 frames.
    const Samples tone = test::tone(440, 44100, 441 * 51);
    for (unsigned codec = 0; codec < codec_formats.size(); ++codec) {
        ASSERT_TRUE(rig.manager.switchCodec(&rig.connection, codec, 10, rig.encoder));
        rig.connection.frames.clear();
        rig.capture(test::interleave({tone, tone}));

        const Codec_Format format = codec_formats[codec];
        const Samples heard = decode_with_stock_library(static_cast<CodecType>(codec), rig.connection.frames);
        EXPECT_EQ(rig.connection.frames.size(), 25u) << "half a frame of the former codec is dropped";
        const Samples first_channel = test::channel_of(heard, 0, format.channels);
        EXPECT_NEAR(test::pitch(second_half(first_channel), format.sample_rate), 440, 5) << codec;
    }
}

} // namespace
} // namespace com::zentravox::audio
