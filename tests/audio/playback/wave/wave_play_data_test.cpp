#include "audio/playback/wave/wave_play_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/process.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "support/wave_bytes.hpp"

namespace com::zentravox::audio::playback {
namespace {

using namespace test;

constexpr int period_frames = 480;

class Wave_Playback : public testing::Test {
protected:
    /// Returns when the wave plays, or has failed.
    void start(bool looping = false) {
        wave.emplace(io, path, render_mutex, looping, MonoSoundDestination::front_left_and_right);
        ASSERT_EQ(wave->initialize(), Error::ok);
        ASSERT_TRUE(eventually([&] {
            const std::lock_guard lock(render_mutex);
            return wave->channel().getActive() || wave->finished();
        }));
    }

    Samples render(int frames) {
        Samples samples(frames * layout.channels());
        Sound_Block block{samples, layout};
        const std::lock_guard lock(render_mutex);
        wave->channel().renderTo(block, {}, true);
        return samples;
    }

    /// Plays as fast as the file is read, up to its end or to the limit. A wave that has to wait for the disk pads
    /// with zeros, so they are left out.
    Samples play_without_gaps(std::size_t limit = SIZE_MAX) {
        Samples played;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!wave->finished() && played.size() < limit && std::chrono::steady_clock::now() < deadline) {
            wave->check_need_read_data();
            std::ranges::remove_copy(render(period_frames), std::back_inserter(played), 0);
        }
        played.resize(std::min(played.size(), limit));
        return played;
    }

    /// Has sox write the samples in another form.
    void write_with_sox(const Samples& samples, const std::vector<std::string>& options) {
        write_file(folder / "source.wav", pcm_wave(samples));
        std::vector<std::string> command{"sox", "-D", folder / "source.wav"};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(path);
        ASSERT_EQ(run(command).status, 0);
    }

    static Samples counting(std::size_t count) {
        Samples samples(count);
        for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i % 32749 + 1);
        return samples;
    }

    Temp_Folder folder;
    const std::string path = folder / "sound.wav";
    SpeakerChannelInfo layout = SpeakerChannelInfo::MonoSetup;
    std::mutex render_mutex;
    ASyncFileIOThread io;
    std::optional<Wave_Play_Data> wave;
};

TEST_F(Wave_Playback, plays_what_sox_writes_exactly_and_then_finishes) {
    const Samples sound = white_noise(5000, 32000);
    const struct {
        std::vector<std::string> options;
        int (*expected)(int sample);
    } cases[]{
        {{"-b", "8"}, [](int sample) { return (sample + 128) & ~0xFF; }},
        {{"-b", "16"}, [](int sample) { return sample; }},
        {{"-b", "24"}, [](int sample) { return sample; }},
        {{"-b", "24", "-t", "wavpcm"}, [](int sample) { return sample; }},
        {{"-b", "32"}, [](int sample) { return sample; }},
        {{"-b", "32", "-e", "float"}, [](int sample) { return static_cast<int>(sample / 32768.0F * 32767); }},
    };
    for (const auto& [options, expected] : cases) {
        write_with_sox(sound, options);
        start();
        Samples whole_periods(11 * period_frames);
        std::ranges::transform(sound, whole_periods.begin(), expected);
        EXPECT_FALSE(wave->finished());
        EXPECT_EQ(render(11 * period_frames), whole_periods) << testing::PrintToString(options);
        EXPECT_TRUE(wave->finished());
    }
}

TEST_F(Wave_Playback, keeps_each_channel_of_a_surround_file_on_its_speaker) {
    const Samples frames = white_noise(6 * 1000, 20000);
    write_file(folder / "source.raw", {reinterpret_cast<const char*>(frames.data()), 2 * frames.size()});
    ASSERT_EQ(run({"sox", "-r48000", "-c6", "-b16", "-esigned", folder / "source.raw", path}).status, 0);
    layout = SpeakerChannelInfo(0x3F);
    start();
    EXPECT_EQ(render(1000), frames);
}

TEST_F(Wave_Playback, a_resampled_tone_keeps_its_pitch_and_its_length) {
    layout = SpeakerChannelInfo(stereo_mask);
    for (const std::uint32_t rate : {8000, 11025, 44100, 96000, 384000}) {
        write_file(path, pcm_wave(interleave({tone(440, rate, rate), tone(1000, rate, rate)}), rate, 2));
        start();
        const Samples played = render(47990);
        EXPECT_NEAR(amplitude_at(channel_of(played, 0, 2), 440, 48000), 10000, 100) << rate;
        EXPECT_NEAR(amplitude_at(channel_of(played, 1, 2), 1000, 48000), 10000, 100) << rate;
        EXPECT_FALSE(wave->finished());
        render(20);
        EXPECT_TRUE(wave->finished());
    }
}

TEST_F(Wave_Playback, a_long_file_is_read_piece_by_piece_without_losing_a_sample) {
    const Samples sound = counting(48000 * 9 + 123);
    write_file(path, pcm_wave(sound));
    start();
    EXPECT_EQ(play_without_gaps(), sound);

    write_file(path, pcm_wave(Samples(22050 * 7, 10000), 22050));
    start();
    EXPECT_NEAR(play_without_gaps().size(), 48000 * 7, 60);
}

TEST_F(Wave_Playback, a_loop_has_no_seam_whatever_its_length) {
    for (const std::size_t length : {7, 1000, 48000 * 4, 48000 * 5 + 1}) {
        const Samples sound = counting(length);
        write_file(path, pcm_wave(sound));
        start(true);
        const std::size_t count = 2 * length + 2000;
        const Samples played = length <= 48000 * 4 ? render(static_cast<int>(count)) : play_without_gaps(count);
        ASSERT_EQ(played.size(), count);
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(played[i], sound[i % length]) << length << " at " << i;
    }
}

TEST_F(Wave_Playback, a_file_without_samples_finishes_even_as_a_loop) {
    write_file(path, pcm_wave({}, 44100));
    start(true);
    EXPECT_TRUE(wave->finished());
}

TEST_F(Wave_Playback, a_file_that_is_cut_short_ends_with_a_log_record) {
    const Log_Capture log;
    write_file(path, pcm_wave(counting(48000 * 9)).substr(0, 48000 * 2 * 6));
    start();
    play_without_gaps();
    EXPECT_TRUE(wave->finished());
    EXPECT_TRUE(log.contains("readSamples in Wave_Play_Data::schedule_read_data failed with 2324"));

    write_file(path, "RIFX and some more bytes");
    start();
    EXPECT_TRUE(log.contains("Wave_Play_Data::initCallback received error 2315"));
}

} // namespace
} // namespace com::zentravox::audio::playback
