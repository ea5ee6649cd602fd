// Both libraries in one process, and handlers that end at awkward moments.

#include <atomic>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "support/wait.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

// A default-made directory iterator is the end, so this counts the entries. For `/proc/self/fd` it
// includes the descriptor that the reading itself opens, in every count alike.
auto entries_of(const char* folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

// Both libraries must be running. The users leave before the server does, as locals end in reverse
// order.
void talk_once() {
    const Server server;
    User ann("Ann", server);
    User bob("Bob", server);
    ann.headset().say_tone(440);
    EXPECT_TRUE(bob.headset().hears_tone(440));
}

/// The sanitizers' builds also find what is leaked here.
TEST(Lifetime, TheLibrariesStartAndStopInAnyOrderAndLeaveNothingBehind) {
    std::thread([] {}).join(); // A sanitizer starts its own thread with the first.
    const auto threads = entries_of("/proc/self/task");
    const auto descriptors = entries_of("/proc/self/fd");

    for (const bool server_starts_first : {true, false}) {
        for (const bool server_stops_first : {true, false}) {
            std::optional<Server_Library> server;
            if (server_starts_first) server.emplace();
            const Client_Library client;
            if (!server_starts_first) server.emplace();
            talk_once();
            // Without this reset the server library stops last, at the end of the loop's body,
            // because it was declared before `client`.
            if (server_stops_first) server.reset();
            zvxclient_destroyClientLib();
        }
    }
    EXPECT_EQ(entries_of("/proc/self/fd"), descriptors);
    // A joined thread can stay listed for a moment, so this count is polled, while the descriptors
    // are compared at once.
    EXPECT_TRUE(eventually([&] { return entries_of("/proc/self/task") <= threads; }));
}

TEST(Lifetime, OneLibraryRestartsWhileTheOtherRunsOn) {
    std::optional<Server_Library> server(std::in_place);
    std::optional<Client_Library> client(std::in_place);
    // On a full optional, `emplace` destroys the old library before it makes the new one, so the
    // server side stops and starts while the client side stays up. Below, the roles are swapped.
    server.emplace();
    talk_once();
    client.emplace();
    talk_once();
}

TEST(Lifetime, TheClientLibraryStopsInTheMiddleOfATalk) {
    Running_System system;
    User ann("Ann", system.server);
    User bob("Bob", system.server);
    must(zvxclient_registerCustomDevice("device", "Device", 48000, 1, 48000, 2));
    ann.open_devices("custom", "device");
    must(zvxclient_openPlaybackDevice(bob.handler(), "custom", "device"));
    const Samples block = tone(400, 48000, 480);
    // Each poll feeds in one block of 480 mono frames and takes out 480 stereo ones, hence the
    // doubled buffer. It ends once Ann's tone comes out on Bob's side, so the talk is surely under
    // way.
    ASSERT_TRUE(eventually([&] {
        Samples played(2 * block.size());
        must(zvxclient_processCustomCaptureData("device", block.data(), 480));
        return zvxclient_acquireCustomPlaybackData("device", played.data(), 480) == ERROR_ok && rms(played) > 1000;
    }));
    // Both users are still connected here, and their destructors run only after the library has
    // stopped.
    EXPECT_EQ(zvxclient_destroyClientLib(), ERROR_ok);
}

TEST(Lifetime, APostedCallbackCanDestroyItsHandlerButNotTheLibrary) {
    // Static, because a lambda that becomes a C callback cannot capture it.
    static Mailbox<std::pair<unsigned, unsigned>> results;
    const auto give_up = [](std::uint64_t handler, int status, unsigned) {
        if (status != STATUS_CONNECTED) return;
        // Braces evaluate from left to right, so the handler is gone before the library is asked
        // to stop.
        results.post({zvxclient_destroyServerConnectionHandler(handler), zvxclient_destroyClientLib()});
    };
    Running_System system{.client_library = Client_Library({.onConnectStatusChangeEvent = give_up})};
    User ann("Ann");
    ann.start_connecting(system.server);
    EXPECT_EQ(results.next(), (std::pair<unsigned, unsigned>(ERROR_ok, ERROR_undefined_error)));
    EXPECT_TRUE(from_client(zvxclient_getServerConnectionHandlerList).empty());
}

TEST(Lifetime, AHandlerCanBeDestroyedWhileItsSoundCallbacksUseIt) {
    static std::atomic<int> calls;
    const auto use_handler = [](std::uint64_t handler, auto...) {
        // The many calls stretch the callback, so that the handler's end is likely to fall inside
        // one.
        for (int i = 0, value = 0; i < 200; ++i)
            zvxclient_getClientSelfVariableAsInt(handler, CLIENT_INPUT_MUTED, &value);
        ++calls;
    };
    const Client_Library library(
        {.onEditMixedPlaybackVoiceDataEvent = use_handler, .onEditCapturedVoiceDataEvent = use_handler});
    for (int round = 0; round < 20; ++round) {
        User ann("Ann");
        must(zvxclient_setLocalTestMode(ann.handler(), LOCAL_TEST_LOOPBACK_ONLY));
        ann.headset();
        const int before = calls;
        // Three more calls show that sound is flowing for this handler. The round then ends and
        // destroys it with no pause in the callbacks.
        ASSERT_TRUE(eventually([&] { return calls > before + 2; }));
    }
}

} // namespace
} // namespace com::zentravox::test
