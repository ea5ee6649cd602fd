/*
 * Follows devices through opening, sharing, sound transfer, failure and closing, as connections
 * ask for them. A connection's request goes through the device manager to the scripted plugin,
 * whose recorded calls show what really happened to the device. Since take_calls empties that
 * record, each check covers only the calls since the one before. The plugin's answer and format
 * can be changed between openings to provoke refusals, and the result is compared both in the
 * error code and in what is left open.
 */
#include "device_fixture.hpp"

namespace com::zentravox::audio {
namespace {

using Opening_Devices = Device_Fixture;

// The first connection asks for the default and the second names speaker, yet both reach the same
// device, which is opened and started once. Whether it counts as the default is remembered per
// connection. Closing the first makes no plugin call; closing the second stops and closes the
// device.
TEST_F(Opening_Devices, OneOpeningServesAllConnectionsUntilTheLastLetsGo) {
    load();
    auto first = connect(), second = connect();
    EXPECT_EQ(first.open(MODE_PLAYBACK), Error::ok);
    EXPECT_EQ(second.open(MODE_PLAYBACK, "speaker", "Script"), Error::ok);
    EXPECT_EQ(second.playback, &playback.playback_base());
    EXPECT_TRUE(playback.get_current_device(&first).is_default);
    EXPECT_FALSE(playback.get_current_device(&second).is_default);
    first.close(MODE_PLAYBACK);
    EXPECT_THAT(system.take_calls(), ElementsAre("open playback speaker", "start playback speaker"));
    second.close(MODE_PLAYBACK);
    EXPECT_THAT(system.take_calls(), ElementsAre("stop playback speaker", "close playback speaker"));
}

TEST_F(Opening_Devices, SoundFlowsBothWaysButOnlyForTheCurrentOpening) {
    system.format = {2, 16, 44100, 3};
    load();
    auto user = connect();
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    // Each opening gets a new context id. Data requests are matched on both id and device, so the
    // old id, or the right id with another device, yields 0 frames.
    const auto old_context = system.latest_context[DEVICETYPE_PLAYBACK];
    user.close(MODE_PLAYBACK);
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    const auto context = system.latest_context[DEVICETYPE_PLAYBACK];

    test::Samples period(2 * 4410);
    EXPECT_EQ(system.host->get_playback_data("speaker", old_context, period.data(), 4410), 0);
    EXPECT_EQ(system.host->get_playback_data("headset", context, period.data(), 4410), 0);
    EXPECT_EQ(system.host->get_playback_data("speaker", context, period.data(), 4410), 4410);
    // 4410 frames at 44100 Hz last a tenth of a second, which resolves pitch to about 10 Hz, hence
    // the tolerance.
    EXPECT_NEAR(test::pitch(test::channel_of(period, 0, 2), 44100), Sound_Hooks::hertz, 10);

    ASSERT_EQ(user.open(MODE_CAPTURE), Error::ok);
    auto spoken = test::interleave({test::tone(700, 44100, 4410), test::tone(700, 44100, 4410)});
    // Capture has its own context id, separate from the playback one.
    system.host->process_capture_data("microphone", {system.latest_context[DEVICETYPE_CAPTURE], spoken.data(), 4410});
    EXPECT_TRUE(Sound_Hooks::captures_tone(700));
}

// An unknown mode or device is reported as not registered, while a known device asked for in the
// wrong direction gives the error of that direction. All of this is decided from the list, before
// the plugin is called.
TEST_F(Opening_Devices, RefusesWhatIsNotThere) {
    load();
    auto user = connect();
    EXPECT_EQ(user.open(MODE_PLAYBACK, "speaker", "absent"), Error::device_not_registered_known);
    EXPECT_EQ(user.open(MODE_PLAYBACK, "absent"), Error::device_not_registered_known);
    EXPECT_EQ(user.open(MODE_PLAYBACK, "microphone"), Error::could_not_open_playback_device);
    EXPECT_EQ(user.open(MODE_CAPTURE, "speaker"), Error::could_not_open_capture_device);
    EXPECT_THAT(system.take_calls(), IsEmpty());
}

TEST_F(Opening_Devices, AnUnlistedNameOpensBothWaysWhereTheBackendAllowsAndStaysUnlisted) {
    // With this flag a name missing from the list is passed on to the plugin instead of being
    // refused, in either direction.
    system.script.info.hasCustomDeviceNames = 1;
    load();
    auto user = connect();
    EXPECT_EQ(user.open(MODE_PLAYBACK, "named"), Error::ok);
    EXPECT_EQ(user.open(MODE_CAPTURE, "named"), Error::ok);
    EXPECT_EQ(devices->getDeviceList(MODE_PLAYBACK, "").size(), 2U);
    // The flag does not loosen the rule for listed devices: speaker is known as playback only and
    // is still refused for capture.
    EXPECT_EQ(connect().open(MODE_CAPTURE, "speaker"), Error::could_not_open_capture_device);
}

// Busy and permission errors have their own translation, and another code such as ERR_OS_ERROR
// becomes the general error of the direction. A refused open is not followed by a close.
TEST_F(Opening_Devices, TranslatesTheBackendsRefusal) {
    load();
    for (const auto& row : {std::pair{ERR_DEVICE_BUSY, Error::sound_device_was_busy},
                            std::pair{ERR_PERMISSION_DENIED, Error::permission_error},
                            std::pair{ERR_OS_ERROR, Error::could_not_open_capture_device}}) {
        system.answer = [code = row.first](auto&) { return code; };
        EXPECT_EQ(connect().open(MODE_CAPTURE), row.second);
        EXPECT_THAT(system.take_calls(), ElementsAre("open capture microphone"));
    }
}

TEST_F(Opening_Devices, MendsAWrongMaskAndClosesADeviceOfAnUnusableFormat) {
    load();
    // Each row is channels, bits, rate and mask. Three channels with mask 3 fail because only two
    // bits are set. In the second row bits and channels agree at 0, but no channels is itself an
    // error.
    const std::pair<soundbackend::Stream_Format, Error> unusable[]{
        {{3, 16, 48000, 3}, Error::channelmask_set_bits_count_speakers_is_not_the_same_as_channel_count},
        {{0, 16, 48000, 0}, Error::invalid_channel_count},
        {{2, 20, 48000, 3}, Error::could_not_open_playback_device},
        {{2, 16, 0, 3}, Error::could_not_open_playback_device},
        {{2, 16, -48000, 3}, Error::could_not_open_playback_device},
    };
    for (const auto& [format, error] : unusable) {
        system.format = format;
        EXPECT_EQ(connect().open(MODE_PLAYBACK), error);
        // The format is known only after the plugin has opened the device, so a refusal at this
        // point must close it again. It was not started, so there is no stop.
        EXPECT_THAT(system.take_calls(), ElementsAre("open playback speaker", "close playback speaker"));
    }
    // Mask 4 has one bit for two channels. Unlike the three-channel case above this is mended: the
    // device opens, and the log tells of the change.
    system.format = {2, 16, 48000, 4};
    EXPECT_EQ(connect().open(MODE_PLAYBACK), Error::ok);
    EXPECT_TRUE(log.contains("speaker for playback channel mask and channel count mismatch.  4 vs 2. Fixed by"));
}

TEST_F(Opening_Devices, AFailedStartLeavesNothingBehind) {
    load();
    // Only the start calls fail, so the opening itself succeeds and has to be undone.
    system.answer = [](const std::string& call) { return call.starts_with("start") ? ERR_START : ERR_OK; };
    auto user = connect();
    EXPECT_EQ(user.open(MODE_CAPTURE), Error::could_not_open_capture_device);
    EXPECT_EQ(system.take_calls().back(), "close capture microphone");
    EXPECT_EQ(user.open(MODE_PLAYBACK), Error::could_not_open_playback_device);
    EXPECT_EQ(system.take_calls().back(), "close playback speaker");
    // The caller's pointers must stay null, and the managers must not list the connection as
    // having a device.
    EXPECT_FALSE(user.pre_processor || user.playback);
    EXPECT_TRUE(capture.get_current_device(&user).error && playback.get_current_device(&user).error);
}

TEST_F(Opening_Devices, ASecondOpeningLeavesTheFirstAsItWas) {
    load();
    auto user = connect();
    ASSERT_EQ(user.open(MODE_CAPTURE), Error::ok);
    system.take_calls();
    // The conflict shows only after headset has been opened, so that opening is rolled back. The
    // plugin sees a stop for a device it was not told to start, and has to cope with it. The
    // microphone must stay untouched.
    EXPECT_EQ(user.open(MODE_CAPTURE, "headset"), Error::server_connection_handler_has_a_device_registered);
    EXPECT_THAT(system.take_calls(),
                ElementsAre("open capture headset", "stop capture headset", "close capture headset"));
    EXPECT_TRUE(user.pre_processor && capture.is_capturing(&user));
}

TEST_F(Opening_Devices, PairsTheDevicesOfAConnectionThatCancelsEcho) {
    load();
    auto user = connect();
    ASSERT_EQ(user.open(MODE_CAPTURE), Error::ok);
    // The setting lives in the capture side's pre-processor, so capture has to be open before it
    // can be switched on.
    ASSERT_EQ(user.pre_processor->setConfigValue("echo_canceling", "true"), Error::ok);
    system.take_calls();
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    // Pairing comes between open and start, so the echo reference is in place before the first
    // sound is played.
    EXPECT_THAT(system.take_calls(),
                ElementsAre("open playback speaker", "pair microphone with speaker", "start playback speaker"));

    // A new default moves the playback to headset, and a reopened microphone has lost its pairing.
    // Both events must pair again, which makes two pairings with headset.
    system.host->notify(NOTIFY_DEFAULTDEVICECHANGED, "headset", DEVICETYPE_PLAYBACK);
    system.host->notify(NOTIFY_DEVICESTATECHANGED, "microphone", DEVICESTATE_NEED_REOPEN);
    EXPECT_THAT(system.take_calls(), testing::Contains("pair microphone with headset").Times(2));

    user.close(MODE_PLAYBACK);
    // The pairing is dissolved before anything else happens to the playback device.
    EXPECT_EQ(system.take_calls().front(), "pair microphone with nothing");

    // From here on the plugin fails each call. The open microphone gets that far and yields the
    // general error; the other three are refused for a device not open for capture, an unknown
    // device and an unknown mode.
    system.answer = [](auto&) { return ERR_OS_ERROR; };
    const Sound_Device_Manager::Lock lock(&*devices);
    EXPECT_EQ(devices->associateAECDevice("Script", "microphone", "speaker"), Error::undefined_error);
    EXPECT_EQ(devices->associateAECDevice("Script", "headset", "speaker"), Error::no_capture_device_available);
    EXPECT_EQ(devices->associateAECDevice("Script", "absent", "speaker"), Error::invalid_capture_device);
    EXPECT_EQ(devices->associateAECDevice("absent", "microphone", "speaker"), Error::device_not_registered_known);
}

} // namespace
} // namespace com::zentravox::audio
