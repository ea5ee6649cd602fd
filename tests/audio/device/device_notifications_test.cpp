#include <thread>

#include "device_fixture.hpp"

namespace com::zentravox::audio {
namespace {

class Device_Changes : public Device_Fixture {
protected:
    Device_Changes() { load(); }

    void make_default(int type, const std::string& id) { system.host->notify(NOTIFY_DEFAULTDEVICECHANGED, id, type); }
    void set_state(const std::string& id, int state) { system.host->notify(NOTIFY_DEVICESTATECHANGED, id, state); }
};

TEST_F(Device_Changes, ConnectionsSitOutARemovalAndGetTheirDeviceBack) {
    auto user = connect();
    ASSERT_EQ(user.open(MODE_PLAYBACK, "headset"), Error::ok);
    ASSERT_EQ(user.open(MODE_CAPTURE, "headset"), Error::ok);
    system.take_calls();

    set_state("headset", DEVICESTATE_UNPLUGGED);
    EXPECT_THAT(system.take_calls(), ElementsAre("stop playback headset", "close playback headset",
                                                 "stop capture headset", "close capture headset"));
    EXPECT_THAT(user.take_news(), ElementsAre("playback off", "capture off"));
    EXPECT_THAT(std::exchange(list_changes, {}), ElementsAre("Script playback", "Script capture"));
    EXPECT_EQ(devices->getDeviceList(MODE_CAPTURE, "").size(), 1U);

    set_state("headset", DEVICESTATE_AVAILABLE);
    EXPECT_THAT(system.take_calls(), ElementsAre("open playback headset", "start playback headset",
                                                 "open capture headset", "start capture headset"));
    EXPECT_THAT(user.take_news(), ElementsAre("playback on", "capture on"));
    EXPECT_THAT(list_changes, ElementsAre("Script playback", "Script capture"));
    EXPECT_TRUE(capture.is_capturing(&user));
}

TEST_F(Device_Changes, OnlyThoseWhoAskedForTheDefaultFollowIt) {
    auto follower = connect(), loyal = connect();
    ASSERT_EQ(follower.open(MODE_PLAYBACK), Error::ok);
    ASSERT_EQ(loyal.open(MODE_PLAYBACK, "speaker"), Error::ok);
    system.take_calls();
    make_default(DEVICETYPE_PLAYBACK, "headset");
    EXPECT_THAT(system.take_calls(), ElementsAre("open playback headset", "start playback headset"));
    EXPECT_EQ(playback.get_current_device(&follower).device_ident.device_id, "headset");
    EXPECT_EQ(playback.get_current_device(&loyal).device_ident.device_id, "speaker");
    EXPECT_THAT(list_changes, ElementsAre("Script playback"));

    make_default(DEVICETYPE_PLAYBACK, "speaker");
    EXPECT_THAT(system.take_calls(), ElementsAre("stop playback headset", "close playback headset"));
}

TEST_F(Device_Changes, ACapturingConnectionGoesOnWithTheNewDefaultInItsFormat) {
    auto user = connect();
    ASSERT_EQ(user.open(MODE_CAPTURE), Error::ok);
    system.format = {1, 16, 16000, SPEAKER_MONO};
    make_default(DEVICETYPE_CAPTURE, "headset");
    EXPECT_THAT(user.take_news(), ElementsAre("capture off", "capture on"));
    auto spoken = test::tone(500, 16000, 1600);
    system.host->process_capture_data("headset", {system.latest_context[DEVICETYPE_CAPTURE], spoken.data(), 1600});
    EXPECT_TRUE(Sound_Hooks::captures_tone(500));
}

TEST_F(Device_Changes, ANewDefaultThatNobodyFollowsDoesNotRun) {
    make_default(DEVICETYPE_CAPTURE, "headset");
    EXPECT_EQ(devices->getDefaultDevice(MODE_CAPTURE, "").id, "headset");
    EXPECT_THAT(system.take_calls(),
                ElementsAre("open capture headset", "stop capture headset", "close capture headset"));
}

TEST_F(Device_Changes, ABusyDefaultIsTriedFortyTimes) {
    auto user = connect();
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    int refusals = 40 + 39;
    system.answer = [&](const std::string& call) {
        return call.starts_with("open") && refusals-- > 0 ? ERR_DEVICE_BUSY : ERR_OK;
    };
    make_default(DEVICETYPE_PLAYBACK, "headset");
    EXPECT_TRUE(log.contains("Could not open busy device"));
    EXPECT_THAT(user.take_news(), ElementsAre("playback off"));
    make_default(DEVICETYPE_PLAYBACK, "speaker");
    EXPECT_THAT(user.take_news(), ElementsAre("playback on"));
    EXPECT_EQ(refusals, -1);
    system.answer = [](auto&) { return ERR_OK; };
}

TEST_F(Device_Changes, ReopeningIsSilentUnlessItFails) {
    auto user = connect();
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    system.take_calls();
    make_default(DEVICETYPE_PLAYBACK, "speaker");
    EXPECT_THAT(system.take_calls(), ElementsAre("stop playback speaker", "close playback speaker",
                                                 "open playback speaker", "start playback speaker"));
    EXPECT_THAT(user.take_news(), IsEmpty());

    system.answer = [](const std::string& call) { return call.starts_with("start") ? ERR_START : ERR_OK; };
    set_state("speaker", DEVICESTATE_NEED_REOPEN);
    EXPECT_THAT(user.take_news(), ElementsAre("playback off"));
    EXPECT_THAT(list_changes, IsEmpty());
}

TEST_F(Device_Changes, NonsenseChangesNothing) {
    make_default(3, "headset");
    make_default(DEVICETYPE_PLAYBACK, "absent");
    set_state("speaker", 3);
    set_state("absent", DEVICESTATE_UNAVAILABLE);
    set_state("speaker", DEVICESTATE_AVAILABLE);
    set_state("speaker", DEVICESTATE_NEED_REOPEN);
    system.host->notify(NOTIFY_DEVICEREMOVED, "speaker", DEVICETYPE_PLAYBACK);
    EXPECT_TRUE(log.contains("Default device switched to an unknown device."));
    EXPECT_EQ(devices->getDefaultDevice(MODE_PLAYBACK, "").id, "speaker");
    EXPECT_THAT(system.take_calls(), IsEmpty());
    EXPECT_THAT(list_changes, IsEmpty());
}

TEST_F(Device_Changes, ANoticeFromInsideACallWaitsForTheLockToEnd) {
    system.answer = [&](const std::string& call) {
        if (call == "start playback speaker") set_state("speaker", DEVICESTATE_UNPLUGGED);
        return ERR_OK;
    };
    auto user = connect();
    EXPECT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    EXPECT_THAT(user.take_news(), ElementsAre("playback off"));
}

TEST_F(Device_Changes, DevicesComeAndGoWhileSoundFlowsAndConnectionsOpenThem) {
    const std::jthread device_thread([&](const std::stop_token& stop) {
        test::Samples block(2 * 480);
        while (const auto lock = system.processing_lock.lock_unless_stopped(stop)) {
            system.host->get_playback_data("headset", system.latest_context[DEVICETYPE_PLAYBACK], block.data(), 480);
            system.host->process_capture_data("headset", {system.latest_context[DEVICETYPE_CAPTURE], block.data(), 48});
        }
    });
    auto user = connect();
    {
        const std::jthread monitor([&] {
            for (int round = 0; round < 50; ++round) {
                set_state("headset", DEVICESTATE_UNPLUGGED);
                set_state("headset", DEVICESTATE_AVAILABLE);
            }
        });
        for (int round = 0; round < 20; ++round) {
            for (const Direction direction : both_directions) {
                user.close(direction);
                devices->getDefaultDevice(direction, "");
                EXPECT_THAT(user.open(direction, "headset"),
                            testing::AnyOf(Error::ok, Error::device_not_registered_known));
            }
        }
    }
    for (const Direction direction : both_directions) user.close(direction);
    int open_devices = 0;
    for (const auto& call : system.take_calls()) open_devices += call.starts_with("open") - call.starts_with("close");
    EXPECT_EQ(open_devices, 0);
}

} // namespace
} // namespace com::zentravox::audio
