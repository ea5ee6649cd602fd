#include <array>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "support/paths.hpp"
#include "support/pulse_audio.hpp"
#include "support/wait.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

constexpr int anns_pitch = 440;
constexpr int bobs_pitch = 700;

struct Voice : testing::Test, Running_System {
    /// Ann talks, and Bob hears her.
    void start_talking() {
        ann.headset().say_tone(anns_pitch);
        ASSERT_TRUE(bob.headset().hears_tone(anns_pitch));
    }

    User ann{"Ann", server};
    User bob{"Bob", server};
};

struct Codecs : Voice, testing::WithParamInterface<std::tuple<CodecType, bool>> {};

TEST_P(Codecs, TwoClientsHearEachOther) {
    const auto [codec, encrypted] = GetParam();
    const auto channel = server.create_channel("Studio", {{CHANNEL_CODEC, std::to_string(codec)},
                                                          {CHANNEL_CODEC_QUALITY, "10"},
                                                          {CHANNEL_CODEC_IS_UNENCRYPTED, encrypted ? "0" : "1"}});
    ann.move_to(channel);
    bob.move_to(channel);
    ASSERT_EQ(bob.get(zvxclient_getChannelVariableAsInt, channel, CHANNEL_CODEC), codec);
    ASSERT_EQ(bob.get(zvxclient_getChannelVariableAsInt, channel, CHANNEL_CODEC_IS_UNENCRYPTED), !encrypted);

    ann.headset().say_tone(anns_pitch);
    bob.headset().say_tone(bobs_pitch);
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
    EXPECT_TRUE(ann.headset().hears_tone(bobs_pitch));
}

INSTANTIATE_TEST_SUITE_P(All, Codecs,
                         testing::Combine(testing::Values(CODEC_SPEEX_NARROWBAND, CODEC_SPEEX_WIDEBAND,
                                                          CODEC_SPEEX_ULTRAWIDEBAND, CODEC_CELT_MONO, CODEC_OPUS_VOICE,
                                                          CODEC_OPUS_MUSIC),
                                          testing::Bool()));

} // namespace
} // namespace com::zentravox::test
