/*
 * Drives the whole audio layer, from create_audio down to an ALSA dummy device, while a simulated
 * room listens to what is played and speaks into the capture side.
 */
#include "audio/device/audio.hpp"

#include "device_fixture.hpp"
#include "support/paths.hpp"
#include "support/pulse_audio.hpp"

namespace com::zentravox::audio {
namespace {

TEST(Audio_Layer, FindsAlsaAndPlaysAndCapturesThroughItInRealTime) {
    // Must be declared before audio: locals are destroyed in reverse order, so the room is still
    // there while the devices shut down.
    test::Pulse_Audio room;
    const auto audio = create_audio((test::build_folder() / "lib").string(), nullptr, &Sound_Hooks::on_capture, nullptr,
                                    Sound_Hooks::playing_a_tone());
    Sound_Device_Manager& devices = audio->sound_device_manager();
    ASSERT_THAT(devices.getModeList(MODE_PLAYBACK), ElementsAre("ALSA"));
    EXPECT_EQ(devices.getDefaultDevice(MODE_CAPTURE, "ALSA"),
              (Audio_Device_Info{"zvx.alsa.dummy.capturedefault", "Default"}));

    Device_User user(devices, audio->capture_manager());
    ASSERT_EQ(user.open(MODE_PLAYBACK), Error::ok);
    ASSERT_EQ(user.open(MODE_CAPTURE), Error::ok);
    EXPECT_TRUE(room.hears_tone(Sound_Hooks::hertz, 5000));
    // 20 * room.rate samples are twenty seconds of a 600 Hz tone.
    room.say(test::tone(600, room.rate, 20 * room.rate));
    EXPECT_TRUE(Sound_Hooks::captures_tone(600));
}

} // namespace
} // namespace com::zentravox::audio
