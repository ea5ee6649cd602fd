/*
 * Feeds generated speech, noise and tones through the gain control and compares levels before and
 * after, then checks how long the gain of each talker is kept. The first tests process sound in
 * place, period by period, with one gain object, because the gain depends on what it has heard so
 * far. The later ones watch stored gains through weak pointers, which do not keep them alive.
 */
#include "audio/playback/talker/gain_controls.hpp"

#include <gtest/gtest.h>

#include "support/audio_signal.hpp"

namespace com::zentravox::audio::playback {
namespace {

using namespace test;

Samples speech(int rate, double scale) {
    Samples sound = synthetic_speech("The quick brown fox jumps over the lazy dog, and then runs far away.", rate);
    for (std::int16_t& sample : sound) sample = static_cast<std::int16_t>(sample * scale);
    return sound;
}

/// The gain in decibels while the sound is played for the third time.
double settled_gain(Samples sound, int rate, Gain_Mode mode) {
    const std::size_t period = rate / 50;
    // Cut to whole periods of 20 ms, since the loop below hands out full spans and a shorter rest
    // would be overrun.
    sound.resize(sound.size() / period * period);
    Talker_Gain gain(mode);
    Samples played;
    for (int round = 0; round < 3; ++round) {
        // Each round starts from the unprocessed sound but keeps the gain, so the first two rounds
        // let it settle and the last is measured.
        played = sound;
        for (std::size_t i = 0; i < played.size(); i += period) gain.process({&played[i], period}, rate, mode);
    }
    return level_db(played) - level_db(sound);
}

TEST(Playback_Gain, rises_for_quiet_speech_in_both_modes_and_at_any_rate) {
    for (const Gain_Mode mode : {Gain_Mode::standard, Gain_Mode::experimental}) {
        for (const int rate : {8000, 48000}) EXPECT_GT(settled_gain(speech(rate, 0.05), rate, mode), 3) << rate;
    }
}

TEST(Playback_Gain, does_not_rise_for_noise_and_falls_for_loud_sound) {
    EXPECT_LE(settled_gain(white_noise(48000 * 3, 300), 48000, Gain_Mode::standard), 0.01);
    EXPECT_LT(settled_gain(white_noise(48000, 32000), 48000, Gain_Mode::standard), -3);
}

TEST(Playback_Gain, of_stereo_is_that_of_the_louder_channel) {
    Agc for_mono, for_stereo;
    Samples both;
    for (int i = 0; i < 50; ++i) {
        Samples loud = tone(400, 48000, 480, 32000);
        both = interleave({Samples(480, 1000), loud});
        for_mono.process(loud, 1, 48000);
        for_stereo.process(both, 2, 48000);
        // The loud channel must match the mono result sample for sample, so the quiet one has no
        // influence. It is turned down along with it, below its original 1000.
        ASSERT_EQ(channel_of(both, 1, 2), loud);
    }
    EXPECT_LT(both[0], 1000);
}

TEST(Gain_Controls, keep_a_gain_between_bursts_until_its_client_is_forgotten) {
    Gain_Controls controls;
    const auto remember = [&](Talker_Key key) { return std::weak_ptr(controls.gain_of(key, Gain_Mode::off)); };
    // Keys 5 and -5 both belong to client 5 and are forgotten together.
    const auto voice = remember(5), whisper = remember(-5), other = remember(6), own = remember(own_voice_key);
    EXPECT_EQ(remember(5).lock(), voice.lock());

    controls.forget_client(5);
    EXPECT_TRUE(voice.expired() && whisper.expired());
    EXPECT_FALSE(other.expired());

    controls.forget_remote_clients();
    EXPECT_TRUE(other.expired());
    EXPECT_FALSE(own.expired());
}

TEST(Gain_Controls, forget_silent_voices_when_there_are_too_many) {
    Gain_Controls controls;
    // Held by a shared pointer like a voice in progress, so the clean-up must spare it. The second
    // gain has only a weak pointer and may go once the 297 further keys crowd it out.
    const auto talking = controls.gain_of(1, Gain_Mode::off);
    const std::weak_ptr silent = controls.gain_of(2, Gain_Mode::off);
    for (Talker_Key key = 3; key < 300; ++key) controls.gain_of(key, Gain_Mode::off);
    EXPECT_TRUE(silent.expired());
    EXPECT_EQ(controls.gain_of(1, Gain_Mode::off), talking);
}

} // namespace
} // namespace com::zentravox::audio::playback
