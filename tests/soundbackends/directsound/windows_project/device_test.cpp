#include <algorithm>
#include <numeric>

#include "staged_direct_sound.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

using Format = test::Recording_Host::Format;
using Samples = std::vector<std::int16_t>;

constexpr std::int8_t playback = DEVICETYPE_PLAYBACK;
constexpr std::int8_t capture = DEVICETYPE_CAPTURE;
constexpr std::uint32_t context = 5;
constexpr int block_samples = 2 * 960;

/// The host numbers the blocks that it plays from 1, and keeps what it is given.
class Device : public Staged_Test {
protected:
    Device() {
        host.on_playback = [this](const zvxsoundbackend_playbackParams& block) {
            EXPECT_EQ(block.contextId, context);
            std::fill_n(static_cast<std::int16_t*>(block.sampleBuffer), block.sampleCount * 2, ++requests);
            return answer(block.sampleCount);
        };
        host.on_capture = [this](const auto& block, const zvxsoundbackend_captureParams* echo) {
            EXPECT_EQ(block.contextId, context);
            std::copy_n(static_cast<std::int16_t*>(block.sampleBuffer), block.sampleCount * 2, back_inserter(captured));
            if (!echo) return;
            EXPECT_EQ(echo->sampleCount, 960);
            echoes.emplace_back(echo->contextId, *static_cast<std::int16_t*>(echo->sampleBuffer));
        };
        EXPECT_EQ(initialize(), ERR_OK);
        host.messages();
    }

    ~Device() override { zvxsoundbackend_finalize(std::exchange(handle, nullptr)); }

    /// Under the processing lock, as the real host calls.
    int locked(const std::function<int()>& call) {
        zvxsoundbackend_lockDSP(handle);
        const int result = call();
        zvxsoundbackend_unlockDSP(handle);
        return result;
    }

    int call(decltype(zvxsoundbackend_stopDevice)* function, std::int8_t type, std::uint32_t context_id = context) {
        return locked([&] { return function(handle, type, id(type).c_str(), context_id); });
    }

    int open(std::int8_t type) {
        return locked([&] { return host.open(handle, type, id(type), context, format); });
    }

    int run(std::int8_t type) {
        const int error = open(type);
        return error ? error : call(zvxsoundbackend_startDevice, type);
    }

    void close(std::int8_t type) {
        call(zvxsoundbackend_closeDevice, type);
        zvxsoundbackend_waitForClosedDevices(handle);
    }

    Format format_of(std::int8_t type) {
        EXPECT_EQ(open(type), ERR_OK);
        close(type);
        return format;
    }

    int associate(const char* playback_id) {
        return locked([&] {
            return zvxsoundbackend_associateAECDevice(handle, id(capture).c_str(), playback_id, context, &format[0],
                                                      &format[1], &format[2], &format[3]);
        });
    }

    /// Moves the cursor into a block, and returns when the device's thread has done all that follows from that.
    void advance(Staged_Direction& direction, int block, int blocks_moved) {
        direction.cursor = block * block_samples * 2 + 40;
        const int settled = direction.cursor_reads + blocks_moved + 3;
        ASSERT_TRUE(test::eventually([&] { return direction.cursor_reads >= settled; }));
    }

    Lines errors() {
        Lines lines = host.messages();
        std::erase_if(lines, [](const std::string& line) { return !line.starts_with("1 "); });
        return lines;
    }

    static Lines lost_buffer_line(int code) {
        return {std::string("1 ") + zvxsoundbackend_getErrorString(code, nullptr) +
                ": Buffer memory has been lost, and must be restored (0x88780096)"};
    }

    Format format{};
    std::function<int(int frames)> answer = [](int frames) { return frames; };
    std::atomic<int> requests = 0;
    Samples captured;
    std::vector<std::pair<int, int>> echoes; ///< The context and the first sample of each.
};

TEST_F(Device, PlaybackFollowsTheSpeakers) {
    const struct {
        DWORD speakers;
        int channels;
        int mask;
    } cases[]{{DSSPEAKER_HEADPHONE, 2, 3},
              {DSSPEAKER_MONO, 1, 4},
              {DSSPEAKER_QUAD, 4, 0x33},
              {DSSPEAKER_COMBINED(DSSPEAKER_STEREO, 180), 2, 3},
              {DSSPEAKER_SURROUND, 4, 0x107},
              {DSSPEAKER_5POINT1, 6, 0x3F},
              {DSSPEAKER_7POINT1, 8, 0xFF},
              {DSSPEAKER_7POINT1_SURROUND, 8, 0x63F},
              {DSSPEAKER_5POINT1_SURROUND, 6, 0x60F}};
    for (const auto& [speakers, channels, mask] : cases) {
        stage.speakers = speakers;
        EXPECT_EQ(format_of(playback), (Format{channels, 16, 48000, mask}));
    }
    EXPECT_EQ(host.messages(), Lines{});
}

TEST_F(Device, PlaybackSettlesForWhatTheDriverTakes) {
    stage.highest_rate = 44100;
    EXPECT_EQ(format_of(playback), (Format{2, 16, 44100, 3}));
    stage.highest_rate = 48000;
    stage.playback.accepts = [](const WAVEFORMATEX& wish) { return wish.wFormatTag == WAVE_FORMAT_PCM; };
    EXPECT_EQ(format_of(playback), (Format{2, 16, 48000, 3}));
    EXPECT_EQ(host.messages(), Lines{});

    stage.playback.accepts = [](const WAVEFORMATEX& wish) { return wish.nSamplesPerSec == 44100; };
    EXPECT_EQ(format_of(playback), (Format{2, 16, 44100, 3}));
    stage.speakers = DSSPEAKER_DIRECTOUT;
    EXPECT_EQ(format_of(playback), (Format{2, 16, 22050, 3}));
    EXPECT_EQ(host.messages(), Lines(2, "2 Could not set preferred format for playback"));
}

TEST_F(Device, CaptureTakesTheBestReportedFormatOrSearches) {
    EXPECT_EQ(format_of(capture), (Format{2, 16, 48000, 3}));
    stage.capture_formats = WAVE_FORMAT_48M16 | WAVE_FORMAT_48S08;
    EXPECT_EQ(format_of(capture), (Format{1, 16, 48000, SPEAKER_MONO}));
    stage.capture_formats = WAVE_FORMAT_4S16;
    stage.capture.accepts = [](const auto& wish) { return wish.nSamplesPerSec < 30000 && wish.nChannels == 2; };
    EXPECT_EQ(format_of(capture), (Format{2, 16, 22050, 3}));
    stage.fail("Capture::CreateCaptureBuffer", DSERR_ALLOCATED);
    EXPECT_EQ(open(capture), -16);
    EXPECT_EQ(host.messages(), Lines{});
}

TEST_F(Device, AFailedCallIsReportedAndLeavesNothing) {
    const struct {
        std::int8_t type;
        const char* call;
        int code;
        int skipped = 0;
    } cases[]{
        {playback, "DirectSoundCreate8", -228},
        {playback, "Playback::GetCaps", -230},
        {playback, "Playback::SetCooperativeLevel", -229},
        {playback, "Playback::CreateSoundBuffer", -227},
        {playback, "Playback::GetSpeakerConfig", -234},
        {playback, "Primary::GetFormat", -215},
        {playback, "Playback::CreateSoundBuffer", -226, 1},
        {playback, "Buffer::QueryInterface", -226},
        {playback, "Buffer::GetFormat", -214},
        {playback, "Buffer::GetCaps", -230},
        {playback, "Buffer::Lock", -204},
        {playback, "Buffer::Unlock", -205},
        {playback, "Buffer::Play", -221},
        {capture, "DirectSoundCaptureCreate8", -206},
        {capture, "Capture::GetCaps", -230},
        {capture, "Capture::CreateCaptureBuffer", -207},
        {capture, "Buffer::QueryInterface", -208},
        {capture, "Buffer::GetFormat", -212},
        {capture, "Buffer::GetCaps", -230},
        {capture, "Buffer::Start", -223},
    };
    for (const auto& [type, call, code, skipped] : cases) {
        SCOPED_TRACE(call);
        stage.fail(call, DSERR_BUFFERLOST, skipped);
        EXPECT_EQ(run(type), code);
        close(type);
        EXPECT_EQ(errors(), lost_buffer_line(code));
        EXPECT_EQ(stage.live_objects(), 0);
    }
    stage.fail("CoInitializeEx", E_OUTOFMEMORY);
    EXPECT_EQ(open(playback), ERR_OS_ERROR);
    EXPECT_EQ(host.open(handle, capture, "{no GUID}", context, format), -202);
    EXPECT_EQ(host.open(handle, playback, std::string(300, 'x'), context, format), -6);
}

TEST_F(Device, AFailureWhileRunningEndsTheProcessing) {
    const std::tuple<std::int8_t, const char*, int> cases[]{
        {playback, "Buffer::Lock", -204}, {playback, "Buffer::GetCurrentPosition", -203},
        {capture, "Buffer::Lock", -204},  {capture, "Buffer::GetCurrentPosition", -203},
        {playback, "Buffer::Stop", -220}, {capture, "Buffer::Stop", -222}};
    for (const auto& [type, failing, code] : cases) {
        SCOPED_TRACE(code);
        Staged_Direction& direction = type == playback ? stage.playback : stage.capture;
        direction.cursor = 0;
        ASSERT_EQ(run(type), ERR_OK);
        stage.fail(failing, DSERR_BUFFERLOST);
        direction.cursor = 2 * block_samples;
        const bool stopping = std::string(failing) == "Buffer::Stop";
        if (stopping) call(zvxsoundbackend_stopDevice, type);
        ASSERT_TRUE(test::eventually([&] { return stage.live_objects() == 0; }));
        EXPECT_EQ(direction.running, stopping);
        EXPECT_EQ(errors(), lost_buffer_line(code));
        EXPECT_EQ(call(zvxsoundbackend_closeDevice, type), ERR_OK);
    }
}

TEST_F(Device, TakesCommandsOnlyForItsOpeningAndInOrder) {
    EXPECT_EQ(call(zvxsoundbackend_startDevice, playback), ERR_DEVICE_NOT_OPEN);
    EXPECT_EQ(associate(nullptr), ERR_DEVICE_NOT_OPEN);
    ASSERT_EQ(open(playback), ERR_OK);
    EXPECT_EQ(open(playback), ERR_DEVICE_ALREADY_OPEN);
    for (const auto function : {zvxsoundbackend_startDevice, zvxsoundbackend_stopDevice, zvxsoundbackend_closeDevice}) {
        EXPECT_EQ(call(function, playback, context + 1), ERR_INVALID_CONTEXT_ID);
    }
    EXPECT_EQ(call(zvxsoundbackend_stopDevice, playback), ERR_OK);
    EXPECT_EQ(call(zvxsoundbackend_startDevice, playback), ERR_OK);
    EXPECT_EQ(call(zvxsoundbackend_startDevice, playback), -232);
    EXPECT_EQ(call(zvxsoundbackend_closeDevice, playback), ERR_OK);
    EXPECT_TRUE(test::eventually([&] { return stage.live_objects() == 0; }));
    EXPECT_FALSE(stage.playback.running);
}

TEST_F(Device, PlaysFiveBlocksAheadAndSilencesWhatTheHostLeavesOut) {
    answer = [&](int frames) { return requests == 2 ? 100 : requests == 3 ? frames + 1 : frames; };
    ASSERT_EQ(run(playback), ERR_OK);
    advance(stage.playback, 0, 5);
    Samples expected(50 * block_samples);
    for (const int block : {1, 4, 5}) std::fill_n(&expected[block * block_samples], block_samples, block);
    std::fill_n(&expected[2 * block_samples], 200, 2);
    EXPECT_TRUE(stage.playback.memory == expected);

    advance(stage.playback, 47, 47);
    EXPECT_EQ(requests, 52);
    EXPECT_EQ(stage.playback.memory[2 * block_samples], 52);
}

TEST_F(Device, WarnsOfAnEmulatedDriverAndASlowHost) {
    stage.emulated = true;
    answer = [&](int frames) {
        if (requests == 1) Sleep(50);
        return frames;
    };
    ASSERT_EQ(run(playback), ERR_OK);
    advance(stage.playback, 0, 10);
    EXPECT_EQ(requests, 10);
    const Lines messages = host.messages();
    for (const char* start : {"2 Opening emulated direct sound device.",
                              "2 RenderDeviceContext::int_processData m_DS->m_Callbacks.getPlaybackData time ",
                              "2 RenderDeviceContext::int_processData Loop proc time: "}) {
        EXPECT_TRUE(std::ranges::any_of(messages, [&](const auto& line) { return line.starts_with(start); })) << start;
    }
}

TEST_F(Device, CapturesEverySampleButDropsAStaleBacklog) {
    ASSERT_EQ(open(capture), ERR_OK);
    Samples& memory = stage.capture.memory;
    std::iota(memory.begin(), memory.end(), 0);
    ASSERT_EQ(call(zvxsoundbackend_startDevice, capture), ERR_OK);
    advance(stage.capture, 20, 20);
    advance(stage.capture, 46, 0);
    advance(stage.capture, 21, 25);

    Samples expected(memory.begin(), memory.begin() + 20 * block_samples);
    expected.insert(expected.end(), memory.begin() + 46 * block_samples, memory.end());
    expected.insert(expected.end(), memory.begin(), memory.begin() + 21 * block_samples);
    EXPECT_TRUE(captured == expected);
}

TEST_F(Device, TheEchoReferenceIsWhatHasBeenHeard) {
    ASSERT_EQ(run(capture), ERR_OK);
    stage.fail("Playback::GetSpeakerConfig", E_FAIL);
    EXPECT_EQ(associate(id(playback).c_str()), -234);
    stage.speakers = DSSPEAKER_QUAD;
    ASSERT_EQ(associate(id(playback).c_str()), ERR_OK);
    EXPECT_EQ(format, (Format{4, 16, 48000, 1}));

    // Of 20 blocks the last 10 are kept, and 6 of those are yet to be heard.
    stage.speakers = DSSPEAKER_STEREO;
    ASSERT_EQ(run(playback), ERR_OK);
    advance(stage.playback, 15, 20);
    advance(stage.capture, 1, 1);
    ASSERT_EQ(associate(id(playback).c_str()), ERR_OK);
    EXPECT_EQ(format, (Format{2, 16, 48000, 2}));
    advance(stage.capture, 9, 8);
    EXPECT_EQ(echoes, (decltype(echoes){{2, 12}, {2, 13}, {2, 14}}));

    ASSERT_EQ(associate(nullptr), ERR_OK);
    advance(stage.playback, 20, 5);
    advance(stage.capture, 10, 1);
    EXPECT_EQ(echoes.size(), 3u);
}

TEST_F(Device, WaitsForTheLastUnlockButNotToStop) {
    locked([&] {
        EXPECT_EQ(run(playback), ERR_OK);
        EXPECT_TRUE(test::eventually([&] { return stage.playback.cursor_reads > 0; }));
        EXPECT_EQ(call(zvxsoundbackend_stopDevice, playback), ERR_OK);
        EXPECT_TRUE(test::eventually([&] { return !stage.playback.running; }));
        close(playback);
        EXPECT_EQ(requests, 0);
        return run(playback);
    });
    EXPECT_TRUE(test::eventually([&] { return requests == 5; }));
}

} // namespace
} // namespace com::zentravox::soundbackend::directsound
