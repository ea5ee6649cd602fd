/*
 * Checks how a speaker bit mask becomes parallel lists of channels and directions, and how a
 * speaker's channel index follows from the mask.
 */
#include "audio/format/speaker_channel_info.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace com::zentravox::audio {
namespace {

TEST(Speaker_Layout, ListsSpeakersInTheOrderOfTheirBits) {
    const SpeakerChannelInfo layout(0x3B);
    EXPECT_EQ(layout.m_Channels, (std::vector<std::uint32_t>{1, 2, 8, 0x10, 0x20}));
    // Index 2 is speaker 8, as bit 2 is not in 0x3B; it has no direction.
    EXPECT_EQ(layout.m_Directions[2], SpeakerDirection{});
    EXPECT_EQ(layout.m_Directions[3], (SpeakerDirection{-0.5F, 0, -1}));
    EXPECT_FLOAT_EQ(layout.m_PanExponent, 3.3333333F);
    EXPECT_EQ(SpeakerChannelInfo(0x7).m_PanExponent, 1);

    // The index counts the set bits below the speaker's own: 0x37 has bits 0, 1 and 2 below 0x10,
    // hence 3.
    EXPECT_EQ(SpeakerChannelInfo::indexOfChannelInMask(0x10, 0x37), 3);
    EXPECT_EQ(SpeakerChannelInfo::indexOfChannelInMask(8, 0x37), -1);
    EXPECT_EQ(SpeakerChannelInfo::indexOfChannelInMask(0x80000000, 0x80000001), 1);
}

TEST(Speaker_Layout, KeepsUnknownSpeakersAsChannelsAndWarns) {
    const test::Log_Capture log;
    // Unknown speakers keep their entry too, so later indices do not shift.
    EXPECT_EQ(SpeakerChannelInfo(~0U).m_Directions.size(), 32U);
    EXPECT_EQ(log.records().size(), 11U);
    EXPECT_TRUE(log.contains("Unknown speaker location 20 in mask 4294967295"));
}

} // namespace
} // namespace com::zentravox::audio
