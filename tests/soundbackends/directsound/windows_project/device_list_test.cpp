#include "soundbackends/directsound/device_inventory.hpp"
#include "staged_direct_sound.hpp"

namespace com::zentravox::soundbackend::directsound {
namespace {

using Instance = Staged_Test;

TEST_F(Instance, IsSupportedWhereEnumerationWorks) {
    stage.playback.devices.clear();
    EXPECT_EQ(zvxsoundbackend_isSupported(), ERR_OK);
    stage.fail("DirectSoundEnumerateW", DSERR_NODRIVER);
    EXPECT_EQ(zvxsoundbackend_isSupported(), ERR_NOTSUPPORTED);
}

TEST_F(Instance, NeedsAWindowAndHoldsTheTimerResolution) {
    stage.fail("CreateWindowExW", 1);
    EXPECT_EQ(initialize(), -8);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(host.messages(), Lines{"3 setting timer resolution to 1ms"});
    ASSERT_EQ(initialize(), ERR_OK);
    EXPECT_EQ(stage.timer_periods, 1);
}

TEST_F(Instance, ListsDevicesByGuidEvenWithoutAMicrophone) {
    stage.playback.devices = {{0xA0, L"H\u00F6rer"},
                              {0xF0000000, std::wstring(255, 'n')},
                              {9, L"First"},
                              {9, L"Again"},
                              {5, std::wstring(256, 'x')}};
    stage.capture.devices.clear();
    ASSERT_EQ(initialize(), ERR_OK);
    EXPECT_EQ(host.devices(handle, DEVICETYPE_PLAYBACK),
              (Lines{id(9) + " First", id(0xA0) + " H\xC3\xB6rer", id(0xF0000000) + ' ' + std::string(247, 'n')}));
    EXPECT_EQ(host.default_device(handle, DEVICETYPE_PLAYBACK), id(0xA0) + " H\xC3\xB6rer");
    EXPECT_EQ(host.default_device(handle, DEVICETYPE_CAPTURE), "NO_DEFAULT_FOUND");
    EXPECT_EQ(host.default_device(handle, 3), "UNKNOWN_DEVICETYPE");
    EXPECT_EQ(host.notifications(), Lines{});
}

TEST_F(Instance, ClosesDevicesWhileItsNotificationWaitsForTheHost) {
    std::atomic<bool> notified = false;
    host.on_notify = [&](int, int) {
        notified = true;
        zvxsoundbackend_lockDSP(handle);
        zvxsoundbackend_unlockDSP(handle);
    };
    ASSERT_EQ(initialize(), ERR_OK);
    zvxsoundbackend_lockDSP(handle);
    test::Recording_Host::Format format;
    EXPECT_EQ(host.open(handle, DEVICETYPE_PLAYBACK, id(1), 5, format), ERR_OK);
    {
        const std::lock_guard lock(stage.devices_mutex);
        stage.capture.devices.push_back({3, L"Headset"});
    }
    EXPECT_TRUE(test::eventually([&] { return notified.load(); }));
    EXPECT_EQ(zvxsoundbackend_closeDevice(handle, DEVICETYPE_PLAYBACK, id(1).c_str(), 5), ERR_OK);
    EXPECT_EQ(zvxsoundbackend_waitForClosedDevices(handle), ERR_OK);
    EXPECT_EQ(stage.live_objects(), 0);
    zvxsoundbackend_unlockDSP(handle);
    zvxsoundbackend_finalize(std::exchange(handle, nullptr));
}

/// The parameter tells whether the system is Windows Vista or later.
class Device_Changes : public Staged_Test, public testing::WithParamInterface<bool> {
protected:
    Lines check() {
        inventory.check();
        return host.notifications();
    }

    const Host plugin_host{host.callbacks()};
    Device_Inventory inventory{plugin_host, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(, Device_Changes, testing::Bool());

TEST_P(Device_Changes, AreAnnouncedInOrder) {
    stage.playback.devices = {{3, L"Headset"}};
    stage.capture.devices.push_back({4, L"Headset"});
    EXPECT_EQ(check(), (Lines{"2 " + id(3) + " 1", "4 " + id(3) + " 1", "1 " + id(3) + " 1", "4 " + id(1) + " 4",
                              "3 " + id(1) + " 1", "2 " + id(4) + " 2", "4 " + id(4) + " 1"}));

    std::swap(stage.capture.devices[0], stage.capture.devices[1]);
    EXPECT_EQ(check(), Lines{"1 " + id(4) + " 2"});

    stage.playback.devices.clear();
    EXPECT_EQ(check(), (Lines{"4 " + id(3) + " 4", "3 " + id(3) + " 1"}));

    stage.enumerations = 0;
    EXPECT_EQ(check(), Lines{});
    EXPECT_EQ(stage.enumerations, 0);
}

TEST_P(Device_Changes, AreNotLostToAFailedQuery) {
    DWORD number = 10;
    for (const char* call : {"GetDeviceID", "DirectSoundEnumerateW", "DirectSoundCaptureEnumerateW"}) {
        stage.playback.devices.push_back({++number, L"New"});
        stage.fail(call, E_FAIL);
        EXPECT_EQ(check(), Lines{}) << call;
        EXPECT_EQ(check(), (Lines{"2 " + id(number) + " 1", "4 " + id(number) + " 1"})) << call;
    }
}

} // namespace
} // namespace com::zentravox::soundbackend::directsound
