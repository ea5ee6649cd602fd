#include <dlfcn.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "soundbackends/coreaudio_ios/audio_io.hpp"
#include "soundbackends/recording_host.hpp"
#include "standins/ios_audio/control.hpp"
#include "support/audio_signal.hpp"
#include "support/paths.hpp"

namespace com::zentravox::soundbackend::ios {
namespace {

using namespace standin::ios_audio;
using test::Samples;
using testing::Contains;
using Lines = test::Recording_Host::Lines;
using Format = test::Recording_Host::Format;

constexpr std::int8_t playback = DEVICETYPE_PLAYBACK;
constexpr std::int8_t capture = DEVICETYPE_CAPTURE;
constexpr unsigned began = 1;
constexpr unsigned ended = 0;
const std::string set_duration = "setPreferredIOBufferDuration";
const Route headset{.inputs = {{false}}, .outputs = {{false}, {true}}};

Samples ramp(std::size_t count) {
    Samples samples(count);
    std::iota(samples.begin(), samples.end(), 1);
    return samples;
}

/// The host plays one ramp through all its blocks, and keeps what it is given.
class Ios_Plugin : public testing::Test {
protected:
    Ios_Plugin() {
        set_phone({});
        host.on_playback = [this](const zvxsoundbackend_playbackParams& block) {
            contexts[0] = block.contextId;
            const int frames = answer.value_or(block.sampleCount);
            const int samples = std::clamp(frames, 0, block.sampleCount) * played_channels;
            std::generate_n(static_cast<std::int16_t*>(block.sampleBuffer), samples, [&] { return ++last_played; });
            return frames;
        };
        host.on_capture = [this](const zvxsoundbackend_captureParams& block, const auto* echo) {
            EXPECT_EQ(echo, nullptr);
            contexts[1] = block.contextId;
            std::copy_n(static_cast<std::int16_t*>(block.sampleBuffer), block.sampleCount, back_inserter(captured));
        };
    }

    ~Ios_Plugin() override { finalize(); }

    void initialize() {
        calls();
        ASSERT_EQ(zvxsoundbackend_initialize(&handle, &callbacks), ERR_OK);
    }

    void finalize() {
        zvxsoundbackend_finalize(std::exchange(handle, nullptr));
        EXPECT_EQ(control().live_objects(), 0);
        EXPECT_FALSE(pump(10).ran);
    }

    Format open(std::int8_t type) {
        Format format{};
        EXPECT_EQ(host.open(handle, type, "iOS", 0, format), ERR_OK);
        return format;
    }

    int start(std::int8_t type, unsigned context) { return zvxsoundbackend_startDevice(handle, type, "iOS", context); }
    int stop(std::int8_t type) { return zvxsoundbackend_stopDevice(handle, type, "iOS", 0); }

    /// Leaves both directions running with the contexts 5 and 7, and nothing written down.
    void run() {
        initialize();
        open(playback);
        open(capture);
        EXPECT_EQ(start(playback, 5), ERR_OK);
        EXPECT_EQ(start(capture, 7), ERR_OK);
        messages();
        calls();
    }

    bool serves_both() {
        contexts = {};
        return pump(10).ran && contexts == std::array{5u, 7u};
    }

    Lines messages() {
        run_main_queue();
        return host.messages();
    }

    test::Recording_Host host;
    zvxsoundbackend_globalCallbacks callbacks = host.callbacks();
    void* handle = nullptr;

    int played_channels = 2;
    std::optional<int> answer;
    std::int16_t last_played = 0;
    Samples captured;
    std::array<unsigned, 2> contexts{};
};

TEST(Ios_Framework, DescribesItselfAndItsCodes) {
    const auto file =
        test::build_folder() / "lib/ios/Frameworks/coreaudio_zv_soundbackend.framework/coreaudio_zv_soundbackend";
    void* const framework = ::dlopen(file.c_str(), RTLD_NOW);
    ASSERT_NE(framework, nullptr) << ::dlerror();
    const auto info =
        reinterpret_cast<decltype(&zvxsoundbackend_getInfo)>(::dlsym(framework, "zvxsoundbackend_getInfo"));
    EXPECT_STREQ(info()->name, "Core Audio iOS");
    for (const std::string name :
         {"OK", "NOT_IMPLEMENTED", "START", "ALREADY_STARTED", "ALREADY_STOPPED", "COREAUDIO"}) {
        const auto* code = static_cast<const std::int32_t*>(::dlsym(framework, ("ERR_" + name).c_str()));
        ASSERT_NE(code, nullptr) << name;
        EXPECT_EQ(zvxsoundbackend_getErrorString(*code, nullptr), name);
    }
    for (const int code : {-2, -7, -144, 5})
        EXPECT_STREQ(zvxsoundbackend_getErrorString(code, nullptr), "unknown error");
    ::dlclose(framework);
}

TEST(Ios_Device, IsCutToWholeCharacters) {
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";
    const Audio_Device_Info device(std::string(300, 'x'), umlauts);
    EXPECT_EQ(device.deviceID, std::string(247, 'x'));
    EXPECT_EQ(device.deviceName, umlauts.substr(0, 246));
}

TEST_F(Ios_Plugin, SetsUpTheSessionAndOneDevice) {
    initialize();
    EXPECT_EQ(calls(), (Lines{"setPreferredSampleRate", set_duration, "setCategory 45", "setMode", "activate",
                              set_duration, "create_unit vpio", "setFormat", "setFormat"}));
    EXPECT_EQ(messages(), (Lines{"4 Initializing Audio IO v3", "4 Setup Audio Unit with: VoiceProcessingIO",
                                 "4 canPerformInput: true, isInputEnabled: true",
                                 "4 canPerformOutput: true, isOutputEnabled: true", "4 Record permission granted"}));
    EXPECT_EQ(host.devices(handle, capture), Lines{"iOS iOS"});
    EXPECT_EQ(host.default_device(handle, 9), "iOS iOS");
    EXPECT_EQ(open(playback), (Format{2, 16, 48000, 3}));
    EXPECT_EQ(open(capture), (Format{1, 16, 48000, SPEAKER_MONO}));
    EXPECT_EQ(start(3, 0), ERR_UNKNOWN_DEVICETYPE);
}

TEST_F(Ios_Plugin, HasNoDeviceOnAnOldSystem) {
    set_phone({.foundation_version = 1299.9});
    initialize();
    EXPECT_EQ(messages(), Lines{"4 Initializing Audio_IO"});
    EXPECT_EQ(host.devices(handle, playback), Lines{});
    EXPECT_EQ(start(playback, 5), ERR_NOT_IMPLEMENTED);
}

TEST_F(Ios_Plugin, LogsEachRefusalAndGoesOn) {
    set_phone({.sample_rate = 44100, .output_channels = 6, .grants_recording = false});
    const std::pair<std::string, const char*> cases[]{
        {"", "2 Could not get requested sample rate of 48.0 khz, using 44.1 khz instead"},
        {"", "4 Record permission denied"},
        {"setPreferredSampleRate", "1 Error setting preferred sample rate: refused"},
        {set_duration, "1 Error setting preferred buffer duration: refused"},
        {"setCategory", "1 Couldn't set category: refused"},
        {"setMode", "1 Couldn't set mode: refused"},
        {"setPreferredNumberOfChannels", "1 Could not set preferred number of channels for output. error: -50"},
        {"activate", "1 Error activating audio session: refused"},
    };
    for (const auto& [call, line] : cases) {
        control().fail(call, -50);
        initialize();
        EXPECT_THAT(messages(), Contains(line));
        EXPECT_EQ(open(playback), (Format{2, 16, 48000, 3}));
        finalize();
    }
}

TEST_F(Ios_Plugin, ReportsTheFormatOfABusThatRefusesOursAndDoesNotOverrunIt) {
    set_phone({.sample_rate = 44100, .layout = {{kAudioChannelLayoutTag_UseChannelDescriptions, {{0}, {0}}}}});
    control().fail("setFormat", -50);
    initialize();
    EXPECT_EQ(open(playback), (Format{2, 32, 44100, 3}));
    EXPECT_THAT(messages(), testing::AllOf(Contains("1 Couldn't set format on target bus: refused"),
                                           Contains(testing::StartsWith("4 No speakers assigned"))));
    ASSERT_EQ(start(playback, 5), ERR_OK);
    EXPECT_TRUE(pump(10).silent);
    finalize();

    set_phone({.hardware_format = Common_Format::other});
    control().fail("setFormat", -50);
    initialize();
    Format format{};
    EXPECT_EQ(host.open(handle, playback, "iOS", 5, format), ERR_COREAUDIO);
}

TEST_F(Ios_Plugin, PlaysAndCapturesARampSampleForSample) {
    run();
    zvxsoundbackend_lockDSP(handle);
    const Samples spoken = ramp(960 + 1 + 4096);
    Samples played;
    for (const unsigned frames : {960, 1, 4096}) {
        const Cycle cycle = pump(frames, std::span(spoken).subspan(captured.size(), frames));
        EXPECT_FALSE(cycle.silent);
        played.insert(played.end(), cycle.played.begin(), cycle.played.end());
    }
    zvxsoundbackend_unlockDSP(handle);
    EXPECT_EQ(played, ramp(2 * spoken.size()));
    EXPECT_EQ(captured, spoken);
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(Ios_Plugin, SilencesWhatTheHostLeavesOut) {
    run();
    answer = 2;
    const Cycle half = pump(4);
    EXPECT_EQ(half.played, (Samples{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_FALSE(half.silent);
    for (const int frames : {0, -1, 5}) {
        answer = frames;
        const Cycle cycle = pump(4);
        EXPECT_TRUE(cycle.silent && cycle.played == Samples(8)) << frames;
    }
    EXPECT_EQ(messages(), Lines{"4 kSamplesFilled: 2, frameCount: 4"});
}

TEST_F(Ios_Plugin, DropsWhatItCannotCaptureOrHandOver) {
    run();
    control().fail("renderBlock", -10863);
    pump(10);
    pump(6000);
    EXPECT_EQ(messages(),
              (Lines{"1 Couldn't render block. Error: -10863", "1 Dropping a captured block of 6000 frames"}));
    finalize();
    callbacks.processCaptureData = nullptr;
    run();
    EXPECT_TRUE(pump(10).ran);
    EXPECT_EQ(captured, Samples{});
}

TEST_F(Ios_Plugin, AHostWithoutItsOtherCallbacksIsPlayedSilenceAndToldNothing) {
    callbacks.notify = nullptr;
    callbacks.getPlaybackData = nullptr;
    callbacks.message = nullptr;
    run();
    const Cycle cycle = pump(4, ramp(4));
    EXPECT_TRUE(cycle.silent && cycle.played == Samples(8));
    EXPECT_EQ(captured, ramp(4));
    interrupt(began);
    interrupt(ended);
    reset_media_services();
    EXPECT_TRUE(pump(4).ran);
    EXPECT_EQ(messages(), Lines{});
    EXPECT_EQ(host.notifications(), Lines{});
}

TEST_F(Ios_Plugin, TheHardwareRunsWhileEitherDirectionIsStarted) {
    initialize();
    control().fail("startHardware", -50);
    EXPECT_EQ(start(capture, 7), ERR_START);
    EXPECT_THAT(messages(), Contains("1 Error starting hardware: refused"));
    EXPECT_EQ(stop(capture), ERR_ALREADY_STOPPED);
    EXPECT_EQ(start(capture, 7), ERR_OK);
    EXPECT_EQ(start(playback, 4), ERR_OK);
    EXPECT_EQ(start(playback, 5), ERR_ALREADY_STARTED);
    EXPECT_EQ(stop(playback), ERR_OK);
    EXPECT_TRUE(serves_both());
    EXPECT_EQ(stop(capture), ERR_OK);
    EXPECT_FALSE(pump(10).ran);
    EXPECT_EQ(messages(), (Lines{"4 stop device type:2 id:iOS context:0", "4 Start device type:2 id:iOS context:7",
                                 "4 Hardware started", "4 Start device type:1 id:iOS context:4",
                                 "4 Start device type:1 id:iOS context:5", "4 stop device type:1 id:iOS context:0",
                                 "4 stop device type:2 id:iOS context:0", "4 hardware stopped"}));
}

TEST_F(Ios_Plugin, MessagesWaitForTheMainThreadButNotBeyondFinalize) {
    run();
    answer = 1;
    std::thread([] {
        for (unsigned frames = 2; frames < 2000; ++frames) pump(frames);
    }).join();
    EXPECT_EQ(host.messages(), Lines{});
    const Lines delivered = messages();
    ASSERT_EQ(delivered.size(), 1000u);
    EXPECT_EQ(delivered.back(), "4 kSamplesFilled: 1, frameCount: 1001");

    std::thread(reset_media_services).join();
    finalize();
    EXPECT_EQ(messages(), Lines{});
}

TEST_F(Ios_Plugin, AnInterruptionWithdrawsTheDeviceUntilItEnds) {
    run();
    interrupt(ended);
    interrupt(7);
    interrupt(began);
    interrupt(began);
    EXPECT_EQ(host.notifications(), Lines{"4 iOS 4"});
    EXPECT_EQ(calls(), Lines{"stopHardware"});
    EXPECT_EQ(host.devices(handle, playback), Lines{});
    EXPECT_EQ(host.default_device(handle, playback), "GETTING_DEVICE");

    control().fail("startHardware", -50);
    interrupt(ended);
    EXPECT_EQ(host.notifications(), Lines{"4 iOS 1"});
    EXPECT_EQ(host.default_device(handle, playback), "iOS iOS");
    EXPECT_EQ(calls(), (Lines{"activate", set_duration, "startHardware"}));
    EXPECT_THAT(messages(), Contains("1 Could not start hardware after interruption: refused"));

    change_route(3);
    EXPECT_TRUE(serves_both());
    EXPECT_EQ(host.notifications(), Lines{});
}

TEST_F(Ios_Plugin, AnInterruptionLeavesStoppedWhatTheHostHasStopped) {
    const auto stop_both = [&] { EXPECT_EQ(stop(playback) | stop(capture), ERR_OK); };
    for (const bool within_notification : {false, true}) {
        run();
        host.on_notify = [&](int, int state) {
            if (within_notification && state == DEVICESTATE_UNAVAILABLE) std::thread(stop_both).join();
        };
        interrupt(began);
        if (!within_notification) stop_both();
        interrupt(ended);
        EXPECT_FALSE(pump(10).ran);
        EXPECT_EQ(start(playback, 5), ERR_OK);
        EXPECT_TRUE(serves_both());
        finalize();
    }
}

TEST_F(Ios_Plugin, TheUnitFollowsTheRoutesVoiceProcessing) {
    run();
    change_route(2);
    EXPECT_EQ(calls(), Lines{set_duration});
    EXPECT_EQ(messages(), Lines{"4 onRouteChangedNotification reason code:2"});

    set_phone({.route = headset});
    change_route(1);
    EXPECT_EQ(calls(), (Lines{"stopHardware", "create_unit rioc", "setFormat", "setFormat", "startHardware",
                              set_duration, "activate", set_duration, set_duration}));
    EXPECT_TRUE(serves_both());
    EXPECT_EQ(host.notifications(), Lines{});
}

TEST_F(Ios_Plugin, ADirectionWhoseFormatHasChangedIsSilentUntilReopened) {
    run();
    set_phone({.output_channels = 1, .route = headset});
    change_route(1);
    EXPECT_EQ(host.notifications(), Lines{"4 iOS 8"});
    EXPECT_TRUE(pump(3, ramp(3)).silent);
    EXPECT_EQ(captured, ramp(3));

    played_channels = open(playback)[0];
    EXPECT_EQ(pump(3).played, ramp(3));
}

TEST_F(Ios_Plugin, AResetOfTheMediaServicesSetsEverythingUpAgain) {
    run();
    reset_media_services();
    EXPECT_EQ(calls(), (Lines{"setPreferredSampleRate", set_duration, "setCategory 45", "setMode", "stopHardware",
                              "create_unit vpio", "setFormat", "setFormat", "startHardware", set_duration, "activate",
                              set_duration}));
    EXPECT_TRUE(serves_both());
}

TEST_F(Ios_Plugin, SoundReturnsWithTheFirstUnitAfterARefusedOneUnlessInterrupted) {
    const auto lose_unit = [] {
        control().fail("create_unit", -50);
        reset_media_services();
        EXPECT_FALSE(pump(10).ran);
    };
    run();
    lose_unit();
    Format format{};
    EXPECT_EQ(host.open(handle, playback, "iOS", 5, format), ERR_COREAUDIO);
    change_route(2);
    EXPECT_TRUE(serves_both());

    interrupt(began);
    lose_unit();
    change_route(2);
    EXPECT_FALSE(pump(10).ran);
    interrupt(ended);
    EXPECT_TRUE(serves_both());
}

TEST_F(Ios_Plugin, TheHostTheSessionAndTheHardwareMayAllCallAtOnce) {
    run();
    {
        const std::jthread hardware([](const std::stop_token& stop) {
            for (; !stop.stop_requested(); std::this_thread::yield()) pump(10);
        });
        const std::jthread session([] {
            for (int round = 0; round < 50; ++round) {
                interrupt(began);
                interrupt(ended);
                reset_media_services();
            }
        });
        for (int round = 0; round < 50; ++round) {
            host.devices(handle, playback);
            EXPECT_EQ(stop(playback) | stop(capture), ERR_OK);
            open(playback);
            EXPECT_EQ(start(playback, 5) | start(capture, 7), ERR_OK);
        }
    }
    EXPECT_TRUE(serves_both());
}

} // namespace
} // namespace com::zentravox::soundbackend::ios
