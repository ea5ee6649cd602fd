/*
 * Plays one talker from a scripted decoder and checks when its voice starts and ends, how it is
 * converted to the device's rate and speakers, and what becomes of overlong requests. A test
 * queues sound in the decoder, calls start to build the sender, and pulls frames through the
 * sender's channel. Both the context and the decoder are shared with the sender, so a test can
 * change them between renders.
 */
#include "audio/playback/talker/sender_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "support/log_capture.hpp"
#include "support/scripted_decoder.hpp"

namespace com::zentravox::audio::playback {
namespace {

using namespace test;
using testing::Each;
using testing::ElementsAre;

class Talker : public testing::Test, Playback_Base {
protected:
    Talker() {
        // Gain control would alter the samples, and most tests compare them exactly.
        context.m_agc_enabled = false;
        decoders.notifyAboutEndOfAllTransmission(context.connection_id); // Makes the connection known.
    }

    bool add_sender(Connection_ID, New_Sender) override { return false; }

    void start(int buffer_ms = 0) {
        // Replaces any earlier sender, so a test can begin again with a new decoder.
        sender.emplace(context, New_Sender{.key = 1, .decoder = decoder, .buffer_ms = buffer_ms}, 1.0F,
                       std::make_shared<Talker_Gain>(Gain_Mode::off));
        sender->channel().setActive(true);
    }

    void add_periods(int count, std::int16_t value = 1000) { decoder->add_sound(Samples(960 * count, value)); }

    Samples render(int frames, std::uint32_t speakers = mono_mask) {
        const SpeakerChannelInfo layout(speakers);
        Samples samples(frames * layout.channels());
        Sound_Block block{samples, layout};
        sender->channel().renderTo(block, {}, true);
        return samples;
    }

    // Declared before the context, which refers to it and must not outlive it.
    DecodeManager decoders{this, false, true};
    Talker_Context context{1, decoders};
    std::shared_ptr<Scripted_Decoder> decoder = std::make_shared<Scripted_Decoder>();
    std::optional<Sender_Data> sender;
};

TEST_F(Talker, waits_for_its_prebuffer_but_no_longer_than_that_lasts) {
    add_periods(3);
    start(60);
    // Six renders of 480 frames last 60 ms, the length of the prebuffer. Three waiting periods do
    // not start the voice early, but once that time is over it plays anyway.
    for (int i = 0; i < 6; ++i) EXPECT_THAT(render(480), Each(0));
    EXPECT_THAT(render(480), Each(1000));
}

TEST_F(Talker, starts_as_soon_as_enough_voice_waits) {
    add_periods(3);
    start(60);
    EXPECT_THAT(render(480), Each(0));
    // The fourth period takes the waiting voice above 60 ms, so it starts without using up the
    // rest of the wait.
    add_periods(1);
    EXPECT_THAT(render(480), Each(1000));
}

TEST_F(Talker, plays_the_same_samples_whatever_the_length_of_the_device_periods) {
    const Samples sound = white_noise(9600, 20000);
    decoder->add_sound(sound);
    start();
    Samples played;
    // The lengths add up to the 9600 samples queued. They include an empty request and several
    // that end inside a decoder period.
    for (const int frames : {1, 959, 0, 441, 2048, 960, 5191}) {
        std::ranges::copy(render(frames), std::back_inserter(played));
    }
    EXPECT_EQ(played, sound);
}

TEST_F(Talker, is_resampled_without_a_click_or_a_change_of_pitch) {
    for (const int rate : {8000, 16000, 32000}) {
        decoder = std::make_shared<Scripted_Decoder>();
        decoder->add_sound(tone(440, rate, rate), rate);
        start();
        render(480);
        Samples played;
        for (int i = 0; i < 100; ++i) std::ranges::copy(render(441), std::back_inserter(played));
        EXPECT_NEAR(amplitude_at(played, 440, 48000), 10000, 100);
        // At 440 Hz and an amplitude of 10000 a sine changes by at most about 576 per sample at
        // 48000 Hz, so a larger step would be a click.
        EXPECT_LT(largest_step(played), 600);
    }
}

TEST_F(Talker, a_period_with_mono_and_stereo_parts_becomes_stereo) {
    decoder->add({1, 2});
    decoder->add({3, 4, 5, 6}, 2);
    decoder->add({7, 8});
    start();
    sender->set_mix_sound_data_func([](std::span<std::int16_t> samples, int channels) {
        // The callback sees the period after the mono parts have been doubled, so its last sample
        // is the right half of the final frame.
        EXPECT_EQ(channels, 2);
        samples.back() = 9;
    });
    EXPECT_THAT(render(6, stereo_mask), ElementsAre(1, 1, 2, 2, 3, 4, 5, 6, 7, 7, 8, 9));
}

TEST_F(Talker, mono_goes_to_the_speakers_that_are_set) {
    constexpr std::uint32_t five_point_one = 0x3F;
    add_periods(3);
    start();
    EXPECT_THAT(render(1, five_point_one), ElementsAre(1000, 1000, 0, 0, 0, 0));
    context.mono_destination = MonoSoundDestination::front_center;
    EXPECT_THAT(render(1, five_point_one), ElementsAre(0, 0, 1000, 0, 0, 0));
    context.mono_destination = MonoSoundDestination::all_speakers;
    EXPECT_NE(render(1, five_point_one).back(), 0);
}

TEST_F(Talker, without_an_end_marker_ends_after_six_periods_of_no_voice) {
    add_periods(3);
    start();
    render(960 * (3 + 5));
    // New voice restarts the count of empty periods. Five more after it are still too few, and the
    // sixth ends the talker.
    add_periods(1);
    render(960 * (1 + 5));
    EXPECT_FALSE(sender->finished());
    render(960);
    EXPECT_TRUE(sender->finished());
    // Being finished does not switch the channel off by itself; that happens with this update.
    sender->channel().updateState();
    EXPECT_FALSE(sender->channel().getActive());
}

TEST_F(Talker, pads_an_unreasonably_long_period_with_silence) {
    const Log_Capture log;
    // 90 periods are 86400 frames, more than requested, so the silent frame at the front cannot
    // come from a lack of voice.
    add_periods(90);
    start();
    const Samples played = render(81921);
    EXPECT_EQ(played.front(), 0);
    EXPECT_THAT(Sample_View(played).subspan(1), Each(1000));
    EXPECT_TRUE(log.contains("fillbuffer asked for more frames than is reasonable (81921 vs 81920)"));
}

TEST_F(Talker, gain_control_leaves_stereo_alone) {
    context.m_agc_enabled = true;
    const Samples loud = interleave({tone(300, 48000, 960, 32000), tone(500, 48000, 960, 32000)});
    for (int i = 0; i < 100; ++i) decoder->add(loud, 2);
    start();
    // Loud enough for the gain control to turn it down if it were mono, yet every period must come
    // out unchanged.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(render(960, stereo_mask), loud);
}

} // namespace
} // namespace com::zentravox::audio::playback
