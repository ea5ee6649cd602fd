// A handler on a sound plug-in, which is told what the echo of a microphone comes from.

#include <zentravox/speakers.h>

#include "../../audio/device/scripted_sound_system.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "connection_fixture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

struct EchoPairing : testing::Test {
    std::string resources_with_plugin() {
        system.install(resources / "soundbackends");
        return resources.path().string();
    }

    // Takes all calls made since the last take and drops those that are not pairings, so each
    // result holds just what is new.
    Lines pairings() {
        Lines calls = system.take_calls();
        std::erase_if(calls, [](const std::string& call) { return !call.starts_with("pair "); });
        return calls;
    }

    Lines set(std::string_view key, std::string_view value) {
        EXPECT_EQ(handler.setPreProcessorConfigValue(key, value), Error::ok);
        return pairings();
    }

    const Temp_Folder resources;
    Scripted_Sound_System system;
    // The argument calls resources_with_plugin(), which uses both members above, so they must be
    // declared before the runtime. The handler comes last because it needs the runtime's services
    // and the error.
    Client_Runtime runtime{{}, nullptr, resources_with_plugin()};
    Error unbound;
    client::ServerConnectionHandler handler{1, runtime.services(), 0, unbound};
};

TEST_F(EchoPairing, FollowsEachChangeOfTheSetting) {
    ASSERT_EQ(handler.registerCaptureDevice("", ""), Error::ok);
    ASSERT_EQ(handler.registerPlaybackDevice("", "headset"), Error::ok);
    EXPECT_THAT(set("echo_canceling", "true"), ElementsAre("pair microphone with headset"));
    // Both keys act on one setting: it is already on, so there is no second pairing, and "aec" can
    // also turn off below what "echo_canceling" turned on.
    EXPECT_THAT(set("aec", "true"), IsEmpty());
    EXPECT_THAT(set("vad", "false"), IsEmpty());
    EXPECT_THAT(set("aec", "false"), ElementsAre("pair microphone with nothing"));
}

TEST_F(EchoPairing, NeedsAPlaybackDeviceOfTheSameMode) {
    {
        auto& devices = runtime.audio->sound_device_manager();
        const audio::Sound_Device_Manager::Lock lock(&devices);
        // The custom device has the same name as the scripted system's own speaker, so a match by
        // name alone would pair it. The block ends the lock before the handler registers its
        // devices.
        devices.registerCustomDevice("speaker", "speaker", 48000, SPEAKER_MONO, 48000, SPEAKER_MONO);
    }
    ASSERT_EQ(handler.registerCaptureDevice("Script", ""), Error::ok);
    ASSERT_EQ(handler.registerPlaybackDevice("custom", "speaker"), Error::ok);
    EXPECT_THAT(set("aec", "true"), ElementsAre("pair microphone with nothing"));
}

TEST_F(EchoPairing, GoesWithTheConnectionThatCaptures) {
    handler.registerCaptureDevice("", "");
    handler.registerPlaybackDevice("", "");
    set("aec", "true");

    client::ServerConnectionHandler other{2, runtime.services(), 0, unbound};
    other.registerCaptureDevice("", "");
    EXPECT_EQ(handler.setActive(), Error::ok);
    EXPECT_EQ(other.setActive(), Error::ok);
    // The first handler has a playback device and the setting on. The second has neither, so the
    // microphone loses its pairing when that one becomes active.
    EXPECT_THAT(pairings(), ElementsAre("pair microphone with speaker", "pair microphone with nothing"));
}

TEST_F(EchoPairing, MovesWithTheDefaultMicrophone) {
    handler.registerCaptureDevice("", "");
    handler.registerPlaybackDevice("", "");
    set("aec", "true");
    system.host->notify(NOTIFY_DEFAULTDEVICECHANGED, "headset", DEVICETYPE_CAPTURE);
    // The capture device was registered without a name and so follows the default. Other pairings
    // may occur during the switch, hence no exact list.
    EXPECT_THAT(pairings(), testing::Contains("pair headset with speaker"));
}

} // namespace
} // namespace com::zentravox::test
