/*
 * Feeds tones and silence through a capture rig in 10 ms blocks and checks which frames go out and
 * at which block the talk status changes. Two blocks fill one frame, so frame counts are half the
 * block counts. Block numbers run on through a whole test, even where the recorded frames are
 * cleared between steps. The last two tests check the deactivation delay by itself and the
 * preprocessor's settings.
 */
#include <gmock/gmock.h>

#include "audio/capture/capture_rig.hpp"
#include "audio/capture/input_deactivation_delay.hpp"

namespace com::zentravox::audio {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// One block is 480 samples, 10 ms at 48 kHz.
test::Samples loud(int blocks) {
    return test::tone(1000, 48000, 480 * blocks);
}

test::Samples quiet(int blocks) {
    return test::Samples(480 * blocks);
}

TEST(Talk, VoiceActivationWaitsForARunOfVoiceSendsItAndHoldsOn) {
    Capture_Rig rig{{"vad", "true"}, {"vad_mode", "1"}, {"denoise", "false"}, {"vad_extrabuffersize", "5"}};
    int last_voice = 0;
    // Notes the last block whose measured level reaches -40, the default voiceactivation_level.
    // The expected end of talking is counted from it, because the measured level need not fall in
    // the very block where the tone stops.
    rig.edit_processed = [&](auto&&...) {
        float level = 0;
        rig.pre_processor->getInfoValueFloat("decibel_last_period", level);
        if (level >= -40) last_voice = rig.connection.blocks;
    };
    rig.capture(loud(2));
    rig.capture(quiet(8));
    EXPECT_THAT(rig.connection.changes, IsEmpty()) << "a click opens nothing";

    rig.capture(loud(6));
    // 2 + 8 + 6 blocks make 16, so talking starts with the sixth block of the second tone.
    EXPECT_THAT(rig.connection.changes, ElementsAre(Pair(16, TALK_STATUS_TALKING)));
    EXPECT_EQ(rig.connection.frames.size(), 8u) << "every block counts, sent or not";
    EXPECT_EQ(rig.connection.frames_with_voice(), 3u) << "the six blocks that opened it";

    rig.capture(quiet(100));
    EXPECT_THAT(rig.connection.changes.back(), Pair(last_voice + 65, TALK_STATUS_SILENT));
    // Blocks 11 to last_voice + 64 go out, and the + 1 rounds an odd count up to a whole frame.
    // Were last_voice 17, that would be 71 blocks in 36 frames.
    EXPECT_EQ(rig.connection.frames_with_voice(), (last_voice + 64 - 10 + 1) / 2);
}

TEST(Talk, ACodecChangeDropsTheBlocksHeldBackUnsent) {
    Capture_Rig rig{{"vad", "true"}, {"vad_mode", "1"}, {"denoise", "false"}, {"vad_extrabuffersize", "5"}};
    rig.capture(loud(4));
    ASSERT_THAT(rig.connection.frames, IsEmpty()) << "all four are held back";
    ASSERT_TRUE(rig.manager.switchCodec(&rig.connection, CODEC_SPEEX_WIDEBAND, 5, rig.encoder));

    rig.capture(quiet(20));
    // Six of the 20 quiet blocks are still held back. Had the four loud ones been kept, 18 blocks
    // would have left the window and made 9 frames.
    EXPECT_EQ(rig.connection.frames.size(), 7u) << "the 14 blocks that left the window; the four before are gone";
    EXPECT_EQ(rig.connection.frames_with_voice(), 0u);
    EXPECT_THAT(rig.connection.changes, IsEmpty());
}

TEST(Talk, TheStatusFollowsTheConnectionsVerdict) {
    Capture_Rig rig(Capture_Rig::Setup{});
    // Each call captures two blocks, so the five verdicts begin at blocks 1, 3, 5, 7 and 9.
    const auto frames_sent_under = [&](Voice_Generation_State verdict) {
        rig.connection.frames.clear();
        rig.connection.verdict = verdict;
        rig.capture(loud(2));
        return rig.connection.frames_with_voice();
    };
    EXPECT_EQ(frames_sent_under({}), 0u);
    EXPECT_EQ(frames_sent_under({.muted_talk = true}), 0u);
    EXPECT_EQ(frames_sent_under({.send_voice = true}), 1u);
    EXPECT_EQ(frames_sent_under({.send_voice = true, .talk_settings_changed = true}), 1u);
    EXPECT_EQ(frames_sent_under({.send_voice = true, .local_test_mode = LOCAL_TEST_TALK_STATUS_ONLY}), 0u);
    // Unregistering ends the talk still open from the last verdict, which adds the final change at
    // block 10 without another block being captured.
    rig.manager.unregister_device(&rig.connection);
    // Going from muted talking to talking passes through silence within block 5. Changed talk
    // settings restart the talk at blocks 7 and 8, yet that frame is still sent.
    EXPECT_THAT(rig.connection.changes, ElementsAre(Pair(3, TALK_STATUS_MUTED_TALKING), Pair(5, TALK_STATUS_SILENT),
                                                    Pair(5, TALK_STATUS_TALKING), Pair(7, TALK_STATUS_SILENT),
                                                    Pair(8, TALK_STATUS_TALKING), Pair(10, TALK_STATUS_SILENT)));
}

TEST(Talk, TheHostCanReplaceWithholdCancelAndProlongSound) {
    Capture_Rig rig({.rate = 16000, .raw_callback = true});
    rig.pre_processor->setConfigValue("denoise", "false");
    const auto frames_sent = [&] {
        rig.connection.frames.clear();
        rig.capture(test::Samples(160 * 20));
        return rig.connection.frames_with_voice();
    };
    // The callback's span must hold 480 samples although the microphone runs at 16 kHz. Ten whole
    // periods of the tone fit in a block, so the repeated copies join without a jump.
    rig.edit_raw = [](std::span<std::int16_t> samples, int, int&) { std::ranges::copy(loud(1), samples.begin()); };
    EXPECT_EQ(frames_sent(), 10u);
    EXPECT_NEAR(test::pitch(rig.processed, 48000), 1000, 10);

    rig.edit_raw = [](auto, int, int& flags) { flags = raw_edit_withhold; };
    EXPECT_EQ(frames_sent(), 0u);

    // The raw callback has to go first, or its withholding would hide what the processed one does.
    rig.edit_raw = nullptr;
    rig.edit_processed = [](auto, int, int& flags) { flags &= ~processed_edit_send; };
    EXPECT_EQ(frames_sent(), 0u);

    rig.edit_processed = [](auto, int, int& flags) { flags |= processed_edit_send; };
    EXPECT_EQ(frames_sent(), 10u);
    rig.pre_processor->setConfigValue("vad", "true");
    // Five rounds are 100 blocks, a full second, so the later frames go out because of the send
    // flag and not as the tail of earlier talk.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frames_sent(), 10u) << "silence, beyond the hang-over";
}

TEST(Talk, ADelayedDeactivationTakesEffectWithItsLastBlock) {
    Input_Deactivation_Delay delay;
    // Until it is enabled, the delay passes a deactivation on at once.
    EXPECT_TRUE(delay.on_process_buffer(true));
    delay.set_enabled(true);
    delay.set_delay(35);
    std::vector<bool> answers;
    for (const bool deactivated : {false, true, true, true, true})
        answers.push_back(delay.on_process_buffer(deactivated));
    // A delay of 35 spans three whole blocks: deactivation begins with the second answer and takes
    // effect with the fourth.
    EXPECT_THAT(answers, ElementsAre(false, false, false, true, true));
}

TEST(Pre_Processor_Settings, AreReadBackAsStoredAndRefusalsChangeNothing) {
    struct Case {
        const char *name, *value;
        Error error;
        const char* afterwards;
    };
    const Error unreadable = Error::internal_preprocessor;
    // The rows run in order on one rig, so a refused value must leave what an earlier row stored:
    // vad_mode stays 3 through three refusals. Accepted values may read back differently, as
    // vad_extrabuffersize 0 does as 1.
    const Case cases[]{
        {"name", "x", unreadable, "Zentravox Audio Capture Preprocessor"},
        {"aec", "1", {}, "false"},
        {"echo_canceling", "true", {}, "true"},
        {"vad_rnn", "false", {}, "true"},
        {"vad_mode", "3", {}, "3"},
        {"vad_mode", "4", Error::invalid_parameter, "3"},
        {"vad_mode", "-1", Error::invalid_parameter, "3"},
        {"vad_mode", "x", unreadable, "3"},
        {"vad_extrabuffersize", "256", unreadable, "2"},
        {"vad_extrabuffersize", "0", {}, "1"},
        {"vad_likelihood", "1.5", Error::invalid_parameter, "0.50"},
        {"vad_likelihood", "0.25", {}, "0.25"},
        {"denoiser_level", "4", unreadable, "1"},
        {"voiceactivation_level", "loud", unreadable, "-40.0000"},
        {"voiceactivation_level", "-12.5", {}, "-12.5000"},
        {"colour", "blue", unreadable, ""},
    };
    Capture_Rig rig(Capture_Rig::Setup{});
    for (const auto& [name, value, error, afterwards] : cases) {
        EXPECT_EQ(rig.pre_processor->setConfigValue(name, value), error) << name << '=' << value;
        // A new string for each row, so no earlier answer can pass for this one.
        std::string read;
        rig.pre_processor->getConfigValue(name, read);
        EXPECT_EQ(read, afterwards) << name << '=' << value;
    }
    EXPECT_TRUE(rig.manager.is_echo_cancelled(&rig.connection));
}

} // namespace
} // namespace com::zentravox::audio
