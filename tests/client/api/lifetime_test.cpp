/*
 * Tests the start and stop of the client library, the ids of its handlers, and which calls a host
 * may make from inside its callbacks. Callbacks are plain function pointers, so their lambdas
 * capture nothing and report through static mailboxes, which the test thread then reads. Most of
 * the tests hold a Client_Library for the length of a run, while some call the start or stop
 * directly to check the code returned.
 */
#include <array>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zentravox/integration.hpp>

#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;

constexpr ClientUIFunctions no_callbacks{};

std::uint64_t spawn(int port = 0) {
    return from_client(zvxclient_spawnNewServerConnectionHandler, port);
}

// Ids count up from 1 in each run, and a failed bind spends one. With first = 1, the busy port
// spends 2, the next spawn gets 3, and after 1 is destroyed the following spawn gets 4 rather than
// 1 again. The list then holds 3 and 4.
TEST(ClientLifetime, HandlerIdsAreNeverUsedTwiceInOneRun) {
    for (int run = 0; run < 2; ++run) {
        const Client_Library library;
        EXPECT_THAT(from_client(zvxclient_getServerConnectionHandlerList), IsEmpty());
        // Another process may take the free port before the handler binds it; each try spends an id.
        int port = 0;
        std::uint64_t first = 0;
        std::uint64_t tries = 0;
        for (constexpr std::uint64_t most_tries = 20; first == 0 && tries < most_tries;) {
            port = static_cast<int>(free_udp_port());
            ++tries;
            // Back to 0 after a failure, so that the loop condition asks for another try.
            if (zvxclient_spawnNewServerConnectionHandler(port, &first) != ERROR_ok) first = 0;
        }
        // If the first bind fails and the second succeeds, both numbers are 2. The check also
        // holds in the second run, which shows that the count starts afresh.
        ASSERT_EQ(first, tries);
        std::uint64_t untouched = 99;
        EXPECT_EQ(zvxclient_spawnNewServerConnectionHandler(port, &untouched), ERROR_unable_to_bind_network_port);
        // A port above 65535 is refused before an id is spent, which is why the next spawn is
        // first + 2 and not first + 3.
        EXPECT_EQ(zvxclient_spawnNewServerConnectionHandler(65536, &untouched), ERROR_invalid_parameter);
        EXPECT_EQ(untouched, 99);
        EXPECT_EQ(spawn(), first + 2);

        EXPECT_EQ(zvxclient_destroyServerConnectionHandler(first), ERROR_ok);
        EXPECT_EQ(zvxclient_destroyServerConnectionHandler(first), ERROR_invalid_server_connection_handler_id);
        EXPECT_EQ(spawn(), first + 3);
        EXPECT_THAT(from_client(zvxclient_getServerConnectionHandlerList), ElementsAre(first + 2, first + 3));
    }
}

TEST(ClientLifetime, TheFirstTableOfCallbacksIsCopiedAndKept) {
    static Mailbox<std::string> records;
    ClientUIFunctions table{.onUserLoggingMessageEvent = [](const char* message, auto...) { records.post(message); }};
    must(zvxclient_initClientLib(&table, nullptr, LOG_SINK_CALLBACK, nullptr, "nosound"));
    // Clearing the host's table after the start shows that the library works from its own copy.
    table = {};
    const Client_Library again;
    EXPECT_THAT(records.next(), Optional(StartsWith("Zentravox Client ")));
    while (!records.empty()) records.next();

    zvxclient_setLogVerbosity(LogLevel_WARNING);
    must(zvxclient_logMessage("dropped", LogLevel_INFO, "Host", 0));
    must(zvxclient_logMessage("kept", LogLevel_WARNING, "Host", 0));
    EXPECT_EQ(records.next(), "kept");
}

TEST(ClientLifetime, EachRunWritesALogFileOfItsOwn) {
    const Temp_Folder folder;
    // The repeated folder must end up with two files, not one overwritten. The third path must not
    // make the start fail, and it adds nothing to the count in "logs".
    for (const char* logs : {"logs", "logs", "no/parent"}) {
        EXPECT_EQ(zvxclient_initClientLib(&no_callbacks, nullptr, LOG_SINK_FILE | LOG_SINK_CALLBACK,
                                          (folder / logs).c_str(), "nosound"),
                  ERROR_ok);
        zvxclient_destroyClientLib();
    }
    int files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder / "logs")) {
        ++files;
        EXPECT_THAT(file.path().filename(),
                    MatchesRegex(R"(zvxclient_[0-9]{4}-[0-9]{2}-[0-9]{2}__[0-9]{2}_[0-9]{2}_[0-9]{2}\.[0-9]{6}\.log)"));
        // The callback sink is requested with a table that has no logging callback, and the log
        // has to say so.
        EXPECT_THAT(read_file(file),
                    ContainsRegex("No User-Logging will take place\n.*Zentravox Client .*\n.*SystemInformation"));
    }
    EXPECT_EQ(files, 2);
}

// One thread is held inside an import by the logging callback while another stops the library. New
// calls must be turned away at once, but the stop may not finish, nor take the library's parts
// down, until the held call returns.
TEST(ClientLifetime, TheStopWaitsForACallThatHoldsNoHandler) {
    static Mailbox<unsigned> stop_from_inside;
    static std::promise<void> go_on;
    const auto stall = [](const char* message, auto...) {
        // Other records pass straight through. A promise gives out its future just once, so the
        // code below may run for a single record.
        if (!std::string_view(message).starts_with("Failed to load client cache")) return;
        stop_from_inside.post(zvxclient_destroyClientLib());
        go_on.get_future().wait();
    };
    const Client_Library library({.onUserLoggingMessageEvent = stall});
    // Data that cannot be loaded, so that the import logs the record that stall waits for. The
    // thread is declared after the library and is therefore joined before it goes.
    const std::jthread caller([] { zvxclient_importCachedData("\x12\x05\x0a", 3); });
    EXPECT_EQ(stop_from_inside.next(), ERROR_undefined_error);

    auto stop = std::async(std::launch::async, zvxclient_destroyClientLib);
    // This error shows that the stop has begun; without the wait, the timeout below could pass
    // merely because the other thread had not got going.
    EXPECT_TRUE(
        eventually([] { return zvxclient_setKeyPressedDuringChunk() == ERROR_client_library_not_initialized; }));
    // The revocation list is one of the parts that must still be there.
    EXPECT_EQ(stop.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // A stopped library would answer NO_REVOCATION_LIST.
    EXPECT_EQ(get_hideous_interface()->any_revoked_myzvid_userpubkey({}).status, interfaces::KEY_NOT_REVOKED);
    go_on.set_value();
    EXPECT_EQ(stop.get(), ERROR_ok);
}

TEST(ClientLifetime, AThreadOfTheLibraryCannotStopIt) {
    static Mailbox<unsigned> answers;
    const auto stop = [](auto...) { answers.post(zvxclient_destroyClientLib()); };
    const Client_Library library({.onEditRawCapturedVoiceDataEvent = stop});
    must(zvxclient_registerCustomDevice("box", "The box", 48000, 1, 48000, 1));
    must(zvxclient_openCaptureDevice(spawn(), "custom", "box"));
    const std::array<short, 480> block{};
    // 480 samples at 48000 per second are 10 ms of mono sound, enough to bring about the callback.
    must(zvxclient_processCustomCaptureData("box", block.data(), block.size()));
    EXPECT_EQ(answers.next(), ERROR_undefined_error);
    // The handler spawned above took id 1. Getting 2 shows that the refused stop left the same run
    // going.
    EXPECT_EQ(spawn(), 2);
}

// The callbacks that edit sound run inside the library's work on the handler's sound: on the capture thread, or
// inside the host's own call that asks for a period to play.
TEST(ClientLifetime, AHandlerCanBeDestroyedFromACallbackThatEditsItsCapturedSound) {
    static Mailbox<unsigned> answers;
    const auto destroy = [](std::uint64_t handler, auto...) {
        answers.post(zvxclient_destroyServerConnectionHandler(handler));
    };
    const Client_Library library({.onEditCapturedVoiceDataEvent = destroy});
    must(zvxclient_registerCustomDevice("box", "The box", 48000, 1, 48000, 1));
    const std::uint64_t handler = spawn();
    must(zvxclient_openCaptureDevice(handler, "custom", "box"));
    // So that the sound goes somewhere, and the block then starts a talk.
    must(zvxclient_setLocalTestMode(handler, LOCAL_TEST_LOOPBACK_ONLY));
    const std::array<short, 480> block{};
    must(zvxclient_processCustomCaptureData("box", block.data(), block.size()));
    EXPECT_EQ(answers.next(), ERROR_ok);
    // Retried because the device may still be in use for a moment after the callback has answered:
    // the handler is destroyed in the middle of work on its own sound.
    EXPECT_TRUE(eventually([] { return zvxclient_unregisterCustomDevice("box") == ERROR_ok; }));
    EXPECT_THAT(from_client(zvxclient_getServerConnectionHandlerList), IsEmpty());
}

TEST(ClientLifetime, AHandlerCanBeDestroyedFromACallbackThatEditsTheSoundItPlays) {
    static Mailbox<unsigned> answers;
    const auto destroy = [](std::uint64_t handler, auto...) {
        answers.post(zvxclient_destroyServerConnectionHandler(handler));
    };
    const Client_Library library({.onEditMixedPlaybackVoiceDataEvent = destroy});
    must(zvxclient_registerCustomDevice("box", "The box", 48000, 1, 48000, 1));
    must(zvxclient_openPlaybackDevice(spawn(), "custom", "box"));
    std::array<short, 480> period{};
    // The handler disappears during this very call, which must still return normally with the code
    // for a period without sound.
    EXPECT_EQ(zvxclient_acquireCustomPlaybackData("box", period.data(), period.size()),
              ERROR_there_is_no_sound_data_for_this_period);
    EXPECT_EQ(answers.next(), ERROR_ok);
    EXPECT_TRUE(eventually([] { return zvxclient_unregisterCustomDevice("box") == ERROR_ok; }));
}

TEST(ClientLifetime, TheStartCannotBeEnteredFromItsOwnLog) {
    static Mailbox<unsigned> answers;
    // Runs for each record logged, but one answer is enough: the first record comes while the
    // start is still under way, and a nested start has to be refused, not deadlock.
    const auto start = [](auto...) {
        answers.post(zvxclient_initClientLib(&no_callbacks, nullptr, LOG_SINK_NONE, nullptr, "nosound"));
    };
    const Client_Library library({.onUserLoggingMessageEvent = start});
    EXPECT_EQ(answers.next(), ERROR_undefined_error);
}

TEST(ClientLifetime, ACriticalRecordOfTheHostEndsTheProcess) {
    EXPECT_EQ(zvxclient_logMessage("no level", -1, "Host", 0), ERROR_invalid_parameter);
    // The death test runs the call in a child process, so the test program itself survives. No
    // library is started here, so the host's logging works without one.
    EXPECT_DEATH(zvxclient_logMessage("the end", LogLevel_CRITICAL, "Host", 0), "");
}

} // namespace
} // namespace com::zentravox::test
