/*
 * Exercises devices that the application itself registers and then feeds or drains by hand,
 * without a sound plugin behind them. A device must be registered and then opened by a connection
 * before playback data can be fetched from it, and it must be closed again before it can be
 * removed. Sound passes through processCustomCaptureData and acquireCustomPlaybackData at the
 * rates given on registration.
 */
#include "audio/format/speaker_channel_info.hpp"
#include "device_fixture.hpp"

namespace com::zentravox::audio {
namespace {

class Custom_Device : public Device_Fixture {
protected:
    Custom_Device() { load(); }

    // A rate of 0 leaves that direction out. Capture is mono and playback stereo, which fixes the
    // buffer sizes in the tests. As in remove, the manager's lock is held during the call.
    Error add(std::string_view id, int capture_rate, int playback_rate) {
        const Sound_Device_Manager::Lock lock(&*devices);
        return devices->registerCustomDevice(id, "Mine", capture_rate, mono_mask, playback_rate, stereo_mask);
    }

    Error remove(std::string_view id) {
        const Sound_Device_Manager::Lock lock(&*devices);
        return devices->unregisterCustomDevice(id);
    }
};

// While a custom device exists, an empty mode name leads to "custom" instead of Script. That mode
// has no default device, so opening without a name fails. Once the device is removed the default
// returns to Script, and the plugin is not called in between.
TEST_F(Custom_Device, TakesOverTheDefaultModeWhileItIsRegistered) {
    ASSERT_EQ(add("mine", 0, 48000), Error::ok);
    // The mode is listed for capture too, although this device only plays.
    EXPECT_THAT(devices->getModeList(MODE_CAPTURE), ElementsAre("Script", "custom"));
    EXPECT_THAT(devices->getDeviceList(MODE_PLAYBACK, ""), ElementsAre(Audio_Device_Info{"mine", "Mine"}));
    auto user = connect();
    EXPECT_EQ(user.open(MODE_PLAYBACK), Error::device_not_registered_known);
    EXPECT_EQ(user.open(MODE_CAPTURE, "mine"), Error::could_not_open_capture_device);
    ASSERT_EQ(user.open(MODE_PLAYBACK, "mine"), Error::ok);
    // Removal is refused while a connection still has the device open, and the device remains
    // usable afterwards.
    EXPECT_EQ(remove("mine"), Error::device_still_in_use);
    user.close(MODE_PLAYBACK);
    EXPECT_EQ(user.open(MODE_PLAYBACK, "mine"), Error::ok);
    user.close(MODE_PLAYBACK);
    EXPECT_EQ(remove("mine"), Error::ok);
    EXPECT_EQ(devices->getDefaultMode(MODE_PLAYBACK), "Script");
    EXPECT_THAT(system.take_calls(), IsEmpty());
}

TEST_F(Custom_Device, RefusesBadArguments) {
    EXPECT_EQ(add("", 48000, 48000), Error::invalid_parameter);
    // A refused registration leaves nothing behind, so "odd" serves as the unknown id in the
    // checks below.
    EXPECT_EQ(add("odd", 11025, 48000), Error::unsupported_frequency);
    ASSERT_EQ(add("in", 48000, 0), Error::ok);
    ASSERT_EQ(add("out", 0, 48000), Error::ok);
    EXPECT_EQ(add("in", 48000, 0), Error::device_already_registered);
    EXPECT_EQ(remove("odd"), Error::device_not_registered_known);

    std::int16_t frame[2]{};
    EXPECT_EQ(devices->processCustomCaptureData("odd", frame, 1), Error::device_not_registered_known);
    EXPECT_EQ(devices->processCustomCaptureData("out", frame, 1), Error::invalid_capture_device);
    EXPECT_EQ(devices->processCustomCaptureData("in", frame, -1), Error::invalid_parameter);
    EXPECT_EQ(devices->processCustomCaptureData("in", nullptr, 1), Error::invalid_parameter);
    EXPECT_EQ(devices->acquireCustomPlaybackData("odd", frame, 1), Error::device_not_registered_known);
    EXPECT_EQ(devices->acquireCustomPlaybackData("in", frame, 1), Error::invalid_playback_device);
    EXPECT_EQ(devices->acquireCustomPlaybackData("out", frame, -1), Error::invalid_parameter);
    EXPECT_EQ(devices->acquireCustomPlaybackData("out", nullptr, 1), Error::invalid_parameter);
    // The arguments are valid, but no connection has opened the device.
    EXPECT_EQ(devices->acquireCustomPlaybackData("out", frame, 1), Error::no_playback_device_available);
}

TEST_F(Custom_Device, CarriesSoundBothWaysAtItsOwnRates) {
    ASSERT_EQ(add("mine", 32000, 96000), Error::ok);
    auto user = connect();
    ASSERT_EQ(user.open(MODE_PLAYBACK, "mine"), Error::ok);
    ASSERT_EQ(user.open(MODE_CAPTURE, "mine"), Error::ok);

    // 9601 stereo frames at 96000 Hz are just over a tenth of a second. The count is odd, so
    // halving the rate would leave half a frame: 4800.5.
    test::Samples period(2 * 9601);
    ASSERT_EQ(devices->acquireCustomPlaybackData("mine", period.data(), 9601), Error::ok);
    EXPECT_NEAR(test::pitch(test::channel_of(period, 0, 2), 96000), Sound_Hooks::hertz, 10);
    ASSERT_EQ(devices->processCustomCaptureData("mine", test::tone(1300, 32000, 3200).data(), 3200), Error::ok);
    EXPECT_TRUE(Sound_Hooks::captures_tone(1300));
}

// No sound source is given here, so the device has nothing to play. Custom devices work even under
// "nosound", which loads no plugin.
TEST(Silent_Custom_Device, GivesZerosAndSaysSo) {
    Capture_Manager capture(nullptr, nullptr);
    Playback_Manager playback;
    Sound_Device_Manager devices(capture, playback, nullptr, "nosound");
    {
        const Sound_Device_Manager::Lock lock(&devices);
        ASSERT_EQ(devices.registerCustomDevice("mine", "Mine", 0, 0, 44100, stereo_mask), Error::ok);
    }
    Device_User user(devices, capture);
    ASSERT_EQ(user.open(MODE_PLAYBACK, "mine"), Error::ok);
    // Filled with 99 so that the zeros found later must have been written by the call, although it
    // returns an error code.
    test::Samples period(2 * 441, 99);
    EXPECT_EQ(devices.acquireCustomPlaybackData("mine", period.data(), 441),
              Error::there_is_no_sound_data_for_this_period);
    EXPECT_THAT(period, testing::Each(0));
}

} // namespace
} // namespace com::zentravox::audio
