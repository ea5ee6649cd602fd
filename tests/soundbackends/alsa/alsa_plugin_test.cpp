/*
 * Loads the built ALSA plug-in and drives it through its backend interface, with Alsa_Host
 * answering its callbacks. Sound flows from the host's buffer through the plug-in to a file or a
 * PulseAudio server, and captured blocks flow back into the host's other buffers. The callbacks
 * and the tests share those buffers, so a test holds the plug-in's processing lock and gives it up
 * only while it waits. A device is opened, then started, then closed, all with the same context
 * id. The file devices allow exact comparison of samples, while the real-time tests look for
 * tones.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "audio/backend/sound_backend_dynamic_lib.hpp"
#include "audio/backend/sound_backend_interface.hpp"
#include "support/paths.hpp"
#include "support/pulse_audio.hpp"
#include "support/wait.hpp"

namespace com::zentravox::audio {
namespace {

using test::Samples;
using testing::HasSubstr;

constexpr std::uint32_t context = 5;
constexpr std::int8_t playback = DEVICETYPE_PLAYBACK;
constexpr std::int8_t capture = DEVICETYPE_CAPTURE;
const std::string plugin_file = test::build_folder() / "lib/soundbackends/alsa_soundbackend.so";

/// The built plug-in, with this object as its host. It plays `sound` once, and keeps what it is given.
class Alsa_Host final : SoundBackendNotifyInterface {
public:
    Alsa_Host() : backend(create_sbi_dynamic(plugin_file, *this)) { EXPECT_TRUE(backend->initialize()); }
    // Ends the backend while every member its callbacks touch still exists.
    ~Alsa_Host() override { backend.reset(); }

    /// The processing lock, which guards the sound below.
    void lock() { backend->lock_dsp(); }
    // Together with lock() this lets std::unique_lock and std::lock_guard hold the host itself.
    void unlock() { backend->unlock_dsp(); }

    // Opens and starts a device. If opening yields an error code instead of a format, std::get
    // throws and the test fails there. The playback channel count must be stored before the start,
    // because onGetPlaybackData sizes its buffer by it.
    Device_Format run(std::int8_t type, const std::string& id) {
        const auto format = std::get<Device_Format>(backend->open_device(type, id, context));
        if (type == playback) m_channels = format.channels;
        EXPECT_EQ(backend->start_device(type, id, context), ERR_OK);
        return format;
    }

    /// With the lock held, lets the devices run until the condition holds.
    [[nodiscard]] bool run_until(const std::function<bool()>& condition) {
        // Not by polling at leisure, because a device made of files is unpaced and would fill the disk.
        const auto deadline = std::chrono::steady_clock::now() + test::patience;
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            lock();
        }
        // Checked once more under the lock, so a condition met in the last round before the
        // deadline still counts.
        return condition();
    }

    Samples sound;
    // Counts samples over all channels, including those asked for after the sound ran out. It is
    // also the read position in the sound, so setting it to 0 plays the sound again.
    std::size_t samples_asked = 0;
    Samples captured;
    Samples echo;
    test::Mailbox<std::string> messages;
    std::unique_ptr<SoundBackendInterface> backend;

private:
    void onGlobalNotify(std::string_view, int, std::string_view, int) override {}
    void onMessage(std::string_view, std::string_view, std::string_view text, int) override {
        messages.post(std::string(text));
    }

    // Hands out the next part of the sound and returns the number of frames filled, or one more
    // than asked when nothing is left. With 10000 stereo samples and 480 frames a call, the
    // eleventh call starts at 9600, copies 400 samples and returns 200; the twelfth copies none
    // and returns 481.
    int onGetPlaybackData(std::string_view, std::string_view, const zvxsoundbackend_playbackParams& params) override {
        EXPECT_EQ(params.contextId, context);
        const std::size_t wanted = params.sampleCount * m_channels;
        const std::size_t start = std::min(samples_asked, sound.size());
        const std::size_t count = std::min(wanted, sound.size() - start);
        auto* const buffer = static_cast<std::int16_t*>(params.sampleBuffer);
        // The filler is not zero, so anything played from beyond the returned count would differ
        // from the silence the file test expects.
        std::fill_n(buffer, wanted, 12345);
        std::copy_n(sound.begin() + start, count, buffer);
        samples_asked += wanted;
        return count == 0 ? params.sampleCount + 1 : static_cast<int>(count / m_channels);
    }

    // Both blocks are read as interleaved stereo, hence two samples per frame. The reference is
    // null when no echo signal comes with the block, and it carries context id 1 rather than the
    // test's own.
    void onProcessCaptureData(std::string_view, std::string_view, const zvxsoundbackend_captureParams& block,
                              const zvxsoundbackend_captureParams* reference) override {
        const auto append = [](Samples& to, const zvxsoundbackend_captureParams& stereo, std::uint32_t context_id) {
            EXPECT_EQ(stereo.contextId, context_id);
            std::copy_n(static_cast<const std::int16_t*>(stereo.sampleBuffer), 2 * stereo.sampleCount,
                        back_inserter(to));
        };
        append(captured, block, context);
        if (reference) append(echo, *reference, 1);
    }

    std::size_t m_channels = 0;
};

/// Whether a tenth of a second of the left channel, at the end of the stereo sound, is mostly this tone.
bool ends_in_tone(const Samples& stereo, double hertz) {
    // 9600 stereo samples are 4800 frames, a tenth of a second at 48000. Less than that counts as
    // no tone yet, so a caller can poll from the start.
    if (stereo.size() < 9600) return false;
    return test::amplitude_at(test::channel_of(test::Sample_View(stereo).last(9600), 0, 2), hertz, 48000) > 5000;
}

TEST(Alsa_Plugin, ExportsItsFifteenFunctionsAndNothingElse) {
    ASSERT_TRUE(load_lib(plugin_file));
    // nm prints one symbol per line, so the newlines count the exports.
    const auto symbols = test::run({"nm", "--dynamic", "--defined-only", "--just-symbols", plugin_file}).output;
    EXPECT_EQ(std::ranges::count(symbols, '\n'), 15) << symbols;
}

/// ALSA devices made of files. "default" takes any format, and "stereo" only two channels.
class Alsa_Files : public testing::Test {
protected:
    const test::Temp_Folder folder;
    // The null slave has no clock, so these devices run as fast as the host answers.
    const test::Alsa_Configuration configuration{
        "pcm.default { type file; slave.pcm { type null }; format raw; file \"" + (folder / "out").string() + "\" }\n" +
        "pcm.surround51 default\n"
        "pcm.recording { type file; slave.pcm { type null }; file \"/dev/null\"; infile \"" +
        (folder / "in").string() + "\" }\n" +
        "pcm.stereo { type multi; slaves.a { pcm { type null }; channels 2 }\n"
        "             bindings { 0 { slave a; channel 0 } 1 { slave a; channel 1 } } }\n"};
    Alsa_Host host;
    I_Sound_Backend& alsa = *host.backend;
    // Declared last, so it is taken once the host is ready and released before the host is
    // destroyed.
    std::unique_lock<Alsa_Host> lock{host};
};

TEST_F(Alsa_Files, PlaysEverySampleInAlsasSpeakerOrderAndThenSilence) {
    const struct {
        std::string id;
        std::uint32_t mask;
        // For each channel of a written frame, the channel of the host's frame it comes from.
        std::vector<int> order;
    } cases[]{
        {"zvx.alsa.dummy.playbackdefault", 3, {0, 1}},  {"default{surround40}", 0x33, {0, 1, 2, 3}},
        {"default{surround41}", 0x3B, {0, 1, 3, 4, 2}}, {"default{surround50}", 0x37, {0, 1, 3, 4, 2}},
        {"surround51", 0x3F, {0, 1, 4, 5, 2, 3}},       {"default{surround71}", 0x63F, {0, 1, 4, 5, 2, 3, 6, 7}},
    };
    for (const auto& [id, mask, order] : cases) {
        SCOPED_TRACE(id);
        const std::size_t channels = order.size();
        host.sound = test::white_noise(5000 * channels, 30000);
        host.samples_asked = 0;
        EXPECT_EQ(host.run(playback, id), (Device_Format{static_cast<int>(channels), 16, 48000, mask}));
        ASSERT_TRUE(host.run_until([&] { return host.samples_asked > 2 * host.sound.size(); }));
        // Closing comes before the file is read, so that nothing is still being written and
        // samples_asked no longer moves.
        ASSERT_EQ(alsa.close_device(playback, id, context), ERR_OK);

        Samples expected(host.samples_asked);
        // The rest of the buffer stays zero, which is the expected silence. With five channels in
        // the order 0, 1, 3, 4, 2, sample 12 is the third of the frame starting at 10 and comes
        // from sample 13.
        for (std::size_t i = 0; i < host.sound.size(); ++i)
            expected[i] = host.sound[i - i % channels + order[i % channels]];
        const std::string_view bytes(reinterpret_cast<const char*>(expected.data()), 2 * expected.size());
        EXPECT_TRUE(test::read_file(folder / "out") == bytes);
    }
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(Alsa_Files, CapturesEverySample) {
    const Samples spoken = test::white_noise(2 * 9600, 30000);
    test::write_file(folder / "in", {reinterpret_cast<const char*>(spoken.data()), 2 * spoken.size()});
    EXPECT_EQ(host.run(capture, "recording"), (Device_Format{2, 16, 48000, 3}));
    ASSERT_TRUE(host.run_until([&] { return host.captured.size() >= spoken.size(); }));
    // More may have been captured than was spoken, so only the length of the spoken part is
    // compared, from the very first sample.
    EXPECT_TRUE(std::equal(spoken.begin(), spoken.end(), host.captured.begin()));
}

TEST_F(Alsa_Files, KeepsToTheLifeOfADeviceAndStopsItWhileTheHostHoldsTheLock) {
    using Result = Backend_Result<Device_Format>;
    EXPECT_EQ(alsa.open_device(3, "default", context), Result(ERR_UNKNOWN_DEVICETYPE));
    EXPECT_EQ(std::get<int>(alsa.get_devices(0)), ERR_UNKNOWN_DEVICETYPE);
    EXPECT_EQ(alsa.start_device(playback, "default", context), ERR_DEVICE_NOT_OPEN);
    host.run(playback, "default");
    EXPECT_EQ(alsa.open_device(playback, "default", context), Result(ERR_DEVICE_ALREADY_OPEN));
    EXPECT_EQ(alsa.start_device(playback, "default", context), ERR_ALREADY_STARTED);
    // A wrong context id is refused and leaves the device running, as the stop below shows.
    EXPECT_EQ(alsa.close_device(playback, "default", context + 1), ERR_INVALID_CONTEXT_ID);
    EXPECT_EQ(alsa.stop_device(playback, "default", context), ERR_OK);
    // A stopped device cannot be started again, but it still has to be closed.
    EXPECT_EQ(alsa.start_device(playback, "default", context), ERR_START);
    EXPECT_EQ(alsa.close_device(playback, "default", context), ERR_OK);
    // The lock was held from before the start until after the close, so no playback callback got
    // in.
    EXPECT_EQ(host.samples_asked, 0U);

    EXPECT_EQ(alsa.get_error_string(ERR_ALSA), "ALSA");
    EXPECT_EQ(alsa.get_error_string(ERR_INIT_ALSA_IMPL), "INIT_ALSA_IMPL");
    EXPECT_EQ(alsa.get_error_string(ERR_INVALID_CONTEXT_ID), "unknown error");
}

TEST_F(Alsa_Files, SaysWhyADeviceDoesNotOpenAndForgetsIt) {
    // The second attempt must fail just like the first, not with ERR_DEVICE_ALREADY_OPEN, which
    // shows that a failed open leaves nothing behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(std::get<int>(alsa.open_device(capture, "absent", context)), ERR_ALSA);
        EXPECT_THAT(host.messages.next().value(), HasSubstr("snd_pcm_open: "));
    }
    EXPECT_EQ(std::get<int>(alsa.open_device(playback, "stereo{surround51}", context)), ERR_ALSA);
    EXPECT_THAT(host.messages.next().value(), HasSubstr("Alsa reported more that 8 channels, defaulting to 2"));
}

TEST_F(Alsa_Files, ProbesTheEchoFormatOfADeviceThatIsNotOpen) {
    using Result = Backend_Result<Device_Format>;
    EXPECT_EQ(alsa.associate_aec_device("default", "stereo", context), Result(ERR_DEVICE_NOT_OPEN));
    // Opening is enough here; the capture device is never started.
    alsa.open_device(capture, "default", context);
    EXPECT_EQ(alsa.associate_aec_device("default", "stereo", context + 1), Result(ERR_INVALID_CONTEXT_ID));
    EXPECT_EQ(alsa.associate_aec_device("default", "absent", context), Result(ERR_ALSA));
    EXPECT_EQ(alsa.associate_aec_device("default", "surround51", context), Result(Device_Format{6, 16, 48000, 1}));
}

class Alsa_Real_Time : public testing::TestWithParam<std::string> {};

TEST_P(Alsa_Real_Time, PlaysAndCapturesWithAnEchoReferenceAndSurvivesAStall) {
    const std::string& id = GetParam();
    test::Pulse_Audio room;
    // The room speaks at 600 Hz and the host plays at 1000 Hz, so captured sound and echo
    // reference can be told apart.
    room.say(test::tone(600, room.rate, 30 * room.rate));
    Alsa_Host host;
    std::unique_lock lock(host);
    const Samples tone = test::tone(1000, room.rate, 30 * room.rate);
    host.sound = test::interleave({tone, tone});
    const auto wait_until = [&](const auto& condition) {
        lock.unlock();
        // The temporary guard lives until the end of the full expression, so the condition is
        // evaluated under the lock, which is free between checks.
        const bool held = test::eventually([&] { return std::lock_guard(host), condition(); });
        lock.lock();
        return held;
    };

    const auto began = std::chrono::steady_clock::now();
    host.run(capture, id);
    host.backend->associate_aec_device(id, id, context);
    ASSERT_TRUE(wait_until([&] { return ends_in_tone(host.captured, 600); }));
    // Nothing is playing yet, so capture blocks must come without a reference.
    EXPECT_TRUE(host.echo.empty());

    host.run(playback, id);
    ASSERT_TRUE(wait_until([&] { return ends_in_tone(host.echo, 1000); }));
    // Holding the lock for several buffers' time makes both directions run dry.
    const std::size_t stalled_until = room.heard().size() + room.rate / 2;
    // Waits without wait_until, because the lock has to stay held while the room goes on
    // recording.
    ASSERT_TRUE(test::eventually([&] { return room.heard().size() > stalled_until; }));
    EXPECT_TRUE(room.hears_tone(1000, 2000));
    // Drops what came before the stall, so only sound that arrives after it can meet the
    // condition.
    host.echo.clear();
    host.captured.clear();
    ASSERT_TRUE(wait_until([&] { return ends_in_tone(host.echo, 1000) && ends_in_tone(host.captured, 600); }));

    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
    // Playback must keep to real time, give or take a second of buffering. At a rate of 48000,
    // 480000 samples asked are 5 seconds, so more than 4 must have passed.
    EXPECT_LT(host.samples_asked / 2.0 / room.rate, elapsed.count() + 1);

    host.backend->associate_aec_device(id, "", context);
    host.echo.clear();
    host.captured.clear();
    ASSERT_TRUE(wait_until([&] { return host.captured.size() > 9600; }));
    EXPECT_TRUE(host.echo.empty());
}

INSTANTIATE_TEST_SUITE_P(Access, Alsa_Real_Time, testing::Values("default", "mapped"));

} // namespace
} // namespace com::zentravox::audio
