/*
 * Checks how the Core Audio backend lists devices and reports changes of the simulated hardware to
 * the host. A monitor scans at a given period, and an event thread handles format changes of
 * devices opened by their uid; both end in notifications, which the tests await because they come
 * from other threads. Where the monitor would get in the way, its period stays at one hour. The
 * number of requests for the device list tells a test how far the scans have got.
 */
#include <future>

#include "platform/macos/core_audio_fixture.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using namespace standin;
using audio::Audio_Device_Info;
using testing::ElementsAre;
using testing::IsEmpty;

class Core_Audio_Devices : public Core_Audio_Fixture {
protected:
    std::vector<Audio_Device_Info> devices(std::int8_t type) { return std::get<1>(backend->get_devices(type)); }

    /// Returns when the monitor has begun and finished a cycle.
    void await_cycle() {
        const int before = device_list_requests();
        // The count may be read in the middle of a cycle, so a single further request would not
        // show that a whole cycle followed.
        ASSERT_TRUE(eventually([&] { return device_list_requests() > before + 4; }));
    }
};

TEST_F(Core_Audio_Devices, AreListedByDirectionInTheOrderOfTheirUids) {
    plug({.uid = "headset", .name = "Kopfhörer", .outputs = 2, .inputs = 1});
    plug({.uid = "headset ", .name = "No channels"});
    plug({.uid = std::string(300, 'x'), .name = std::string(300, 'y'), .inputs = 2});
    create();
    const Audio_Device_Info headset{"headset", "Kopfhörer"};
    EXPECT_THAT(devices(playback), ElementsAre(headset, Audio_Device_Info{"speaker", "Speaker"}));
    // The uid and the name of 300 characters are cut to 247.
    EXPECT_THAT(devices(capture), ElementsAre(headset, Audio_Device_Info{"mic", "Microphone"},
                                              Audio_Device_Info{std::string(247, 'x'), std::string(247, 'y')}));
    EXPECT_EQ(std::get<1>(backend->get_default_device(capture)), (Audio_Device_Info{default_capture, "Default"}));
    EXPECT_EQ(code_of(backend->get_devices(3)), ERR_UNKNOWN_DEVICETYPE);
    EXPECT_EQ(code_of(backend->get_default_device(0)), ERR_UNKNOWN_DEVICETYPE);
    EXPECT_EQ(backend->get_error_string(ERR_COREAUDIO), "COREAUDIO");
    EXPECT_EQ(backend->get_error_string(ERR_INVALID_CONTEXT_ID), "unknown error");
}

TEST_F(Core_Audio_Devices, ACallThatFailsDuringTheScanCostsAtMostOneEntry) {
    for (int sound_calls = 0; sound_calls < 11; ++sound_calls) {
        // The failure moves on by one call in each round, from the first to the eleventh. Speaker
        // and mic stand for one entry each, so the loss of one leaves the other.
        core_audio().fail("AudioObjectGetPropertyData", -1, sound_calls);
        create();
        EXPECT_GE(devices(playback).size() + devices(capture).size(), 1U) << sound_calls;
        EXPECT_EQ(core_foundation().live_objects(), 0) << sound_calls;
    }
}

TEST_F(Core_Audio_Devices, WithoutAFirstListThereIsNoBackend) {
    const Log_Capture log;
    withhold_device_list(true);
    EXPECT_EQ(code_of(audio::create_core_audio_backend(host.callbacks(), {.first_scan_pause = 0ms})),
              ERR_INIT_COREAUDIO_IMPL);
    EXPECT_EQ(device_list_requests(), 100);
    EXPECT_THAT(host.messages(), ElementsAre("1 could not get sound devices"));
    EXPECT_TRUE(log.contains("Core Audio error: INIT_COREAUDIO_IMPL"));
}

TEST_F(Core_Audio_Devices, HotPlugsAndNewDefaultsAreNotifiedInOrder) {
    // The hardware changes while the monitor is held in a notification, so that each scan sees all of a change.
    std::promise<void> changed;
    // The first notification blocks the monitor until the promise is fulfilled; after that the
    // shared future lets later ones through at once.
    host.on_notify = [done = changed.get_future().share()](int, int) { done.wait(); };
    create(1ms);
    set_default_devices("", "mic");
    EXPECT_THAT(notifications(1), ElementsAre("4 " + default_playback + " 8"));

    plug({.uid = "headset", .outputs = 2, .inputs = 1});
    unplug("mic");
    set_default_devices("headset", "headset");
    changed.set_value();
    // After the new defaults come the lines of the device that arrived, and those of the one that
    // is gone come last.
    EXPECT_THAT(notifications(8), ElementsAre("4 " + default_playback + " 8", "4 " + default_capture + " 8",
                                              "2 headset 1", "4 headset 1", //
                                              "2 headset 2", "4 headset 1", "4 mic 4", "3 mic 2"));
}

TEST_F(Core_Audio_Devices, ANewNameOrAFailingScanIsNotNotified) {
    create(1ms);
    plug({.uid = "speaker", .name = "Renamed", .outputs = 2});
    await_cycle();
    withhold_device_list(true);
    await_cycle();
    // The failed scans keep the previous list, in which the new name already stands.
    EXPECT_THAT(devices(playback), ElementsAre(Audio_Device_Info{"speaker", "Renamed"}));
    EXPECT_THAT(host.notifications(), IsEmpty());
}

TEST_F(Core_Audio_Devices, TheThreadsOutliveANotificationThatThrows) {
    host.on_notify = [](int, int) { throw 1; };
    create(1ms);
    plug({.uid = "first", .outputs = 2});
    EXPECT_THAT(notifications(1), ElementsAre("2 first 1"));
    run(playback, "speaker");
    change_rate("speaker", 44100);
    EXPECT_THAT(notifications(1), ElementsAre("4 speaker 8"));
    // The monitor's first notification threw, so a report of this device shows that its thread
    // still runs.
    plug({.uid = "second", .inputs = 1});
    EXPECT_THAT(notifications(1), ElementsAre("2 second 2"));
    backend.reset();
    EXPECT_THAT(host.messages(), testing::IsSupersetOf({"2 caught exception during coreaudio device change callbacks",
                                                        "2 exception caught while doing EventThread callback"}));
}

TEST_F(Core_Audio_Devices, AChangedFormatSilencesADeviceUntilItIsReopened) {
    create();
    run(playback, "speaker");
    run(capture, "mic");
    withhold_device_list(true);
    const int requests = device_list_requests();
    change_rate("speaker", 44100);
    change_rate("mic", 16000);
    EXPECT_FALSE(standin::play("speaker", 480));
    EXPECT_FALSE(record("mic", ramp(1, 480)));

    // The event thread asks for the list until it gets one, and holds its notifications back till
    // then. A second further request shows that it is repeating.
    ASSERT_TRUE(eventually([&] { return device_list_requests() > requests + 1; }));
    EXPECT_THAT(host.notifications(), IsEmpty());
    withhold_device_list(false);
    EXPECT_THAT(notifications(2), ElementsAre("4 speaker 8", "4 mic 8"));

    close(playback, "speaker");
    EXPECT_EQ(std::get<1>(open(playback, "speaker")).samplesPerSecond, 44100);
    // The buffer follows the new rate: 441 frames are 10 ms at 44100 Hz.
    EXPECT_EQ(plugged("speaker").buffer_frames, 441U);
}

TEST_F(Core_Audio_Devices, AChangedFormatOfTheDefaultIsNotifiedOnceByTheMonitor) {
    create(1ms);
    run(capture, default_capture);
    // Lets the monitor scan the old rate before it changes. The wait after the change leaves time
    // for a second, unwanted notification to show.
    await_cycle();
    change_rate("mic", 16000);
    await_cycle();
    EXPECT_THAT(notifications(1), ElementsAre("4 " + default_capture + " 8"));
}

TEST_F(Core_Audio_Devices, TheBackendEndsWhileItWaitsForAScanThatNeverSucceeds) {
    create();
    run(playback, "speaker");
    withhold_device_list(true);
    const int requests = device_list_requests();
    change_rate("speaker", 44100);
    ASSERT_TRUE(eventually([&] { return device_list_requests() > requests; }));
    // The event thread is still asking in vain here, so the end of the backend has to break off
    // its wait; otherwise this call would hang.
    backend.reset();
    EXPECT_THAT(host.notifications(), IsEmpty());
}

} // namespace
} // namespace com::zentravox::test
