// The host's callbacks that run on a thread of a sound plug-in's own: inside a period that the plug-in asks for while
// it holds its processing lock, or inside its notice of a change of the devices.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../audio/device/scripted_sound_system.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;

/// Set by a test before the plug-in's call in which the host's callback calls it, once.
unsigned (*from_the_callback)(std::uint64_t handler) = nullptr;
std::uint64_t the_handler = 0;
Mailbox<unsigned> answers;

void call_from_the_callback(auto...) {
    if (from_the_callback) answers.post(std::exchange(from_the_callback, nullptr)(the_handler));
}

struct Plugin_Thread : Test {
    std::string resources_with_plugin() {
        system.install(resources / "soundbackends");
        system.answer = [this](const std::string& call) {
            if (!call.starts_with("pair ")) plugin_calls.post(call);
            return ERR_OK;
        };
        return resources.path().string();
    }

    /// Plays the part of the plug-in's device thread for one period of the speaker.
    void ask_for_a_period() {
        std::thread device([this] {
            const std::lock_guard processing(system.processing_lock);
            std::array<std::int16_t, 2 * 480> period{};
            system.host->get_playback_data("speaker", system.latest_context[DEVICETYPE_PLAYBACK], period.data(), 480);
        });
        device.join();
    }

    /// Plays the part of the plug-in's thread that watches the devices.
    void announce_a_default(const std::string& device_id) {
        std::thread([&] { system.host->notify(NOTIFY_DEFAULTDEVICECHANGED, device_id, DEVICETYPE_PLAYBACK); }).join();
    }

    /// The calls that the library has made of the plug-in since the last time, once it has made this one.
    std::vector<std::string> calls_until(const std::string& last) {
        std::vector<std::string> calls;
        for (std::optional<std::string> call; (call = plugin_calls.next()) && calls.emplace_back(*call) != last;) {
        }
        return calls;
    }

    const Temp_Folder resources;
    Scripted_Sound_System system;
    Mailbox<std::string> plugin_calls;
    const Client_Library library{{.onSoundDeviceListChangedEvent = call_from_the_callback,
                                  .onEditMixedPlaybackVoiceDataEvent = call_from_the_callback},
                                 resources_with_plugin()};
    const std::uint64_t handler = the_handler = from_client(zvxclient_spawnNewServerConnectionHandler, 0);
};

TEST_F(Plugin_Thread, AHandlerDestroyedInAPeriodClosesItsDeviceOnceThePeriodIsOver) {
    must(zvxclient_openPlaybackDevice(handler, "Script", "speaker"));
    EXPECT_THAT(calls_until("start playback speaker"), Contains("open playback speaker"));
    from_the_callback = zvxclient_destroyServerConnectionHandler;
    ask_for_a_period();
    EXPECT_EQ(answers.next(), ERROR_ok);
    EXPECT_THAT(calls_until("close playback speaker"), Contains("stop playback speaker"));
    EXPECT_THAT(from_client(zvxclient_getServerConnectionHandlerList), IsEmpty());
}

TEST_F(Plugin_Thread, NoCallInAPeriodChangesTheDevices) {
    must(zvxclient_registerCustomDevice("box", "The box", 48000, 1, 48000, 1));
    must(zvxclient_openPlaybackDevice(handler, "Script", "speaker"));
    must(zvxclient_openCaptureDevice(handler, "Script", "microphone"));
    calls_until("start capture microphone");
    const std::array<unsigned (*)(std::uint64_t), 8> changes{
        zvxclient_closePlaybackDevice,
        zvxclient_closeCaptureDevice,
        zvxclient_initiateGracefulPlaybackShutdown,
        [](std::uint64_t id) { return zvxclient_openCaptureDevice(id, "custom", "box"); },
        [](std::uint64_t) { return zvxclient_unregisterCustomDevice("box"); },
        [](std::uint64_t) {
            const std::array<short, 480> block{};
            return zvxclient_processCustomCaptureData("box", block.data(), block.size());
        },
        [](std::uint64_t) {
            std::array<short, 480> period{};
            return zvxclient_acquireCustomPlaybackData("box", period.data(), period.size());
        },
        [](std::uint64_t) { return zvxclient_destroyClientLib(); },
    };
    for (const auto change : changes) {
        from_the_callback = change;
        ask_for_a_period();
        EXPECT_EQ(answers.next(), ERROR_undefined_error) << &change - changes.data();
    }
    EXPECT_TRUE(plugin_calls.empty());
    must(zvxclient_closeCaptureDevice(handler));
    EXPECT_THAT(calls_until("close capture microphone"),
                ElementsAre("stop capture microphone", "close capture microphone"));
    must(zvxclient_unregisterCustomDevice("box"));
}

TEST_F(Plugin_Thread, ItsNoticeOfANewDefaultCanDestroyAHandlerButNotStopTheLibrary) {
    from_the_callback = [](std::uint64_t) { return zvxclient_destroyClientLib(); };
    announce_a_default("headset");
    EXPECT_EQ(answers.next(), ERROR_undefined_error);
    from_the_callback = zvxclient_destroyServerConnectionHandler;
    announce_a_default("speaker");
    EXPECT_EQ(answers.next(), ERROR_ok);
    EXPECT_THAT(from_client(zvxclient_getServerConnectionHandlerList), IsEmpty());
}

} // namespace
} // namespace com::zentravox::test
