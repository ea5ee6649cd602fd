#include "audio/device/playback_state.hpp"

#include <gmock/gmock.h>

#include <cstring>
#include <numbers>

#include "support/audio_signal.hpp"

namespace com::zentravox::audio {
namespace {

constexpr Error no_data = Error::there_is_no_sound_data_for_this_period;
constexpr std::uint32_t context = 7;

/// A stereo device whose renderer plays a sound on the left, leaves rubbish on the right, and then has no data.
class Device {
public:
    Device(int rate, int bits, test::Samples sound)
        : m_bits(bits),
          m_sound(std::move(sound)),
          m_state(Playback_State::create({context, rate, stereo_mask, bits}, std::bind_front(&Device::render, this))) {}

    /// Appends a period to `played`, as 16-bit samples.
    Error pull(int frames, std::uint32_t context_id = context) {
        std::vector<std::uint8_t> period(frames * 2 * m_bits / 8, 0x55);
        if (auto error = m_state->acquirePlaybackData({context_id, 0, period.data(), frames})) return error;
        played.resize(played.size() + 2 * frames);
        std::int16_t* const samples = played.data() + played.size() - 2 * frames;
        if (m_bits == 16) {
            std::memcpy(samples, period.data(), period.size());
        } else {
            SoundBufferConverter::getConverter(m_bits, 2, 16, 2)->convert(period.data(), samples, frames);
        }
        return Error::ok;
    }

    test::Samples played;

private:
    Error render(const SpeakerChannelInfo&, std::int16_t* samples, int frames, std::uint32_t& fill_mask) {
        std::fill_n(samples, 2 * frames, 12345);
        if (m_position >= m_sound.size()) return no_data;
        for (int frame = 0; frame < frames; ++frame, ++m_position) {
            samples[2 * frame] = m_position < m_sound.size() ? m_sound[m_position] : 0;
        }
        fill_mask = 1;
        return Error::ok;
    }

    int m_bits;
    test::Samples m_sound;
    std::size_t m_position = 0;
    std::unique_ptr<Playback_State> m_state;
};

TEST(Playback_Pull, AToneKeepsItsPitchWithoutClicksAtAnyRateWidthAndPeriod) {
    constexpr double hertz = 440, amplitude = 10000;
    for (const int rate : {8000, 44100, 48000, 96000, 192000}) {
        for (const int bits : {8, 16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, " << bits << " bits");
            Device device(rate, bits, test::tone(hertz, 48000, 2 * 48000, amplitude));
            for (const int frames : {441, 1, 1, 1, 7, 2, 1023, 5001, 1, 3, 2049, 479, 1, 1}) {
                ASSERT_EQ(device.pull(frames), Error::ok);
            }
            const auto left = test::channel_of(device.played, 0, 2);
            const auto steady = test::Sample_View(left).subspan(rate / 200);
            const double steepest = 2 * std::numbers::pi * hertz / rate * amplitude;
            EXPECT_NEAR(test::pitch(steady, rate), hertz, 1);
            EXPECT_NEAR(test::amplitude_at(steady, hertz, rate), amplitude, 300);
            EXPECT_LE(test::largest_step(steady), steepest * 1.02 + (bits == 8 ? 256 : 2));
            EXPECT_EQ(test::rms(test::channel_of(device.played, 1, 2)), 0);
        }
    }
}

TEST(Playback_Pull, TheResultDoesNotDependOnHowItIsCutIntoPeriods) {
    for (const int rate : {22050, 44100, 88200, 96000}) {
        Device whole(rate, 16, test::white_noise(48000, 10000)), pieces(rate, 16, test::white_noise(48000, 10000));
        for (int frames = 1; frames < 100; ++frames) ASSERT_EQ(pieces.pull(frames), Error::ok);
        ASSERT_EQ(whole.pull(static_cast<int>(pieces.played.size() / 2)), Error::ok);
        EXPECT_EQ(whole.played, pieces.played) << rate;
    }
}

TEST(Playback_Pull, PlaysTheResamplersTailBeforeItReportsSilence) {
    EXPECT_EQ(Device(44100, 16, {}).pull(441), no_data);

    Device device(44100, 16, test::Samples(480, 10000));
    EXPECT_EQ(device.pull(441), Error::ok);
    EXPECT_EQ(device.pull(441), Error::ok);
    EXPECT_NEAR(device.played[2 * 441], 10000, 300);
    EXPECT_EQ(device.pull(441), no_data);
}

TEST(Playback_Pull, APeriodOfSeveralChunksIsFinishedWithSilence) {
    Device device(48000, 24, test::Samples(2048, 1000));
    ASSERT_EQ(device.pull(5000), Error::ok);
    EXPECT_EQ(device.played[2 * 2047], 1000);
    EXPECT_THAT(test::Samples(device.played.begin() + 2 * 2048, device.played.end()), testing::Each(0));
    EXPECT_EQ(device.pull(2048), no_data);
    EXPECT_EQ(device.pull(1, context + 1), Error::internal_playback);
}

} // namespace
} // namespace com::zentravox::audio
