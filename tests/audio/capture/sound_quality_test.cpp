#include <gmock/gmock.h>

#include "audio/capture/capture_rig.hpp"
#include "audio/capture/stock_decoder.hpp"

namespace com::zentravox::audio {
namespace {

using test::level_db;
using test::Sample_View;
using test::Samples;

constexpr int second = 48000;

Samples speech() {
    return test::synthetic_speech(
        "The quick brown fox jumps over the lazy dog, and then it runs all the way home, "
        "where a warm meal and a long night of sleep are waiting.",
        second);
}

Sample_View second_half(const Samples& sound) {
    return Sample_View(sound).last(sound.size() / 2);
}

/// By how many decibels the chain lowers a sound, once it has adapted.
double loss_through(Capture_Rig&& rig, const Samples& microphone, const Samples& loudspeaker = {}) {
    rig.capture(microphone, loudspeaker);
    return level_db(second_half(microphone)) - level_db(second_half(rig.processed));
}

TEST(Sound_Quality, EchoAndSteadyNoiseFallWhileSpeechStays) {
    const Samples played = speech();
    Samples echo(second / 25);
    for (const std::int16_t sample : played) echo.push_back(sample / 2);
    echo.resize(played.size());
    const Samples silence(played.size());

    EXPECT_GE(loss_through({{"aec", "true"}}, echo, played), 20);
    EXPECT_LT(loss_through({{"aec", "false"}}, echo, played), 3);
    EXPECT_LT(loss_through({{"aec", "true"}}, played, silence), 3);

    const Samples noise = test::white_noise(5 * second, 1000);
    EXPECT_GE(loss_through({{"denoise", "true"}}, noise), 10);
    EXPECT_LT(loss_through({{"denoise", "false"}}, noise), 1);
}

TEST(Sound_Quality, GainControlLiftsQuietSpeech) {
    Samples quiet = speech();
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
    EXPECT_LT(rig.connection.changes.front().first, 100 + 25);
    EXPECT_EQ(rig.connection.changes.back().second, TALK_STATUS_SILENT);
    EXPECT_GT(rig.connection.frames_with_voice(), 0.8 * (rig.connection.frames.size() - 100));

    for (const double amplitude : {100, 1000, 10000}) {
        Capture_Rig noisy{{"vad", "true"}};
        noisy.capture(test::white_noise(3 * second, amplitude));
        EXPECT_THAT(noisy.connection.changes, testing::IsEmpty()) << amplitude;
    }
}

TEST(Sound_Quality, TheLevelMeterHearsTheBandOfTheVoiceAtEveryRate) {
    const auto decibels = [](double hertz, int rate, double amplitude) {
        Capture_Rig rig({.rate = rate});
        rig.pre_processor->setConfigValue("denoise", "false");
        rig.capture(test::tone(hertz, rate, rate / 5, amplitude));
        float value = 0;
        EXPECT_EQ(rig.pre_processor->getInfoValueFloat("decibel_last_period", value), Error::ok);
        return value;
    };
    const float reference = decibels(1000, 48000, 10000);
    EXPECT_NEAR(decibels(1000, 48000, 1000), reference - 20, 0.5);
    EXPECT_NEAR(decibels(500, 16000, 10000), reference, 1);
    EXPECT_LT(decibels(4000, 16000, 10000), reference - 30);
    EXPECT_EQ(decibels(1000, 48000, 0), std::numeric_limits<float>::lowest());
}

class Device_Rate : public testing::TestWithParam<int> {};

TEST_P(Device_Rate, ATonePassesInMonoAndEachSideStaysInPlaceInStereo) {
    const int rate = GetParam();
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
            EXPECT_NEAR(test::pitch(second_half(right), second), channels == 1 ? 440 : 1000, 10);
            EXPECT_NEAR(level_db(second_half(left)), level_db(tones[0]), 4);
        }
    }
}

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
        block.echo_samples.emplace(samples + 7, -20000);
        block.echo_frame_count = 1;
        block.echo_sample_rate = echo_rate;
        block.echo_channels = echo_channels;
        rig.manager.process_sound(block);
    }
    // Echo cancellation would mix the sides. What voice activation held back goes first, as frames not to be sent.
    rig.pre_processor->setConfigValue("aec", "false");
    rig.pre_processor->setConfigValue("vad", "false");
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
