/*
 * Feeds raw capture blocks to Capture_State and looks at the record it passes to its callback. A
 * block must carry the context id given at opening, and its samples arrive as 16-bit values
 * whatever the device format was. Echo sound goes into the same record, under a context check of
 * its own.
 */
#include "audio/device/capture_state.hpp"

#include <gmock/gmock.h>

namespace com::zentravox::audio {
namespace {

using testing::ElementsAre;

class Capture_Push : public testing::Test {
protected:
    Capture_State open(std::uint32_t mask, int bits) {
        return Capture_State({7, 48000, mask, bits}, [this](auto block) { record = std::move(block); });
    }

    // Holds the latest block; it stays null until the callback has run.
    std::unique_ptr<Capture_Process_Sound_Info> record;
};

TEST_F(Capture_Push, MixesASingleSurroundFrameDownToStereo) {
    // Six channels of three bytes, low byte first. In 16 bits they are 30, 60, 90, a loud
    // low-frequency channel, 120 and 150. Left is (30 + 90 + 120) / 3 = 80 and right is (60 + 90 +
    // 150) / 3 = 100; the low-frequency channel is left out.
    std::uint8_t frame[]{0, 30, 0, 0, 60, 0, 0, 90, 0, 0, 0, 99, 0, 120, 0, 0, 150, 0};
    ASSERT_EQ(open(0x3F, 24).processSound({7, frame, 1}, nullptr, nullptr), Error::ok);
    EXPECT_THAT(record->samples, ElementsAre(80, 100));
    EXPECT_EQ(record->frame_count, 1);
}

TEST_F(Capture_Push, TakesNothingFromAStaleOrMalformedBlock) {
    std::int16_t sample = 5;
    auto state = open(mono_mask, 16);
    EXPECT_EQ(state.processSound({8, &sample, 1}, nullptr, nullptr), Error::internal_capture);
    EXPECT_FALSE(record);
    // With the right context but a negative count or no data, a record is still delivered, only
    // empty.
    for (const zvxsoundbackend_captureParams block : {zvxsoundbackend_captureParams{7, &sample, -1}, {7, nullptr, 1}}) {
        state.processSound(block, nullptr, nullptr);
        EXPECT_TRUE(record->samples.empty() && record->frame_count == 0);
    }
}

TEST_F(Capture_Push, AttachesOnlyTheEchoOfTheCurrentAssociation) {
    std::int16_t sample = 5;
    float played[]{1, -1};
    auto state = open(mono_mask, 16);
    const Echo_State echo_state({.channels = 2, .bitsPerSample = 32, .samplesPerSecond = 44100, .channelMask = 3});

    zvxsoundbackend_captureParams echo{3, played, 1};
    state.processSound({7, &sample, 1}, &echo, &echo_state);
    EXPECT_THAT(record->samples, ElementsAre(5));
    EXPECT_THAT(record->echo_samples.value(), ElementsAre(32767, -32767));
    EXPECT_EQ(std::tuple(record->echo_frame_count, record->echo_sample_rate, record->echo_channels),
              std::tuple(1, 44100U, 2U));

    // No echo block this time, but the association stands, so the channel count remains 2.
    state.processSound({7, &sample, 1}, nullptr, &echo_state);
    EXPECT_TRUE(!record->echo_samples && record->echo_channels == 2);

    // An echo block from another context counts as no association: samples and channel count are
    // both dropped.
    echo.contextId = 2;
    state.processSound({7, &sample, 1}, &echo, &echo_state);
    EXPECT_TRUE(!record->echo_samples && record->echo_channels == 0);
}

} // namespace
} // namespace com::zentravox::audio
