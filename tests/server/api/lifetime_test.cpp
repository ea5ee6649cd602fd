#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

#include "server/api/running_library.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;

std::mutex log_mutex;
std::vector<std::string> log_messages;

constexpr ServerLibFunctions logging_host{
    .onUserLoggingMessageEvent =
        [](const char* message, auto...) {
            const std::lock_guard lock(log_mutex);
            log_messages.push_back(message);
        },
};

int last_port() {
    const std::lock_guard lock(log_mutex);
    const auto line = std::find_if(log_messages.rbegin(), log_messages.rend(),
                                   [](auto& text) { return text.starts_with("listening on"); });
    return std::stoi(line->substr(line->rfind(':') + 1));
}

auto entries_of(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
}

TEST(ServerLifetime, RepeatedRunsLeaveNoThreadOrDescriptor) {
    const Temp_Folder logs;
    std::thread([] {}).join(); // A sanitizer starts its own thread with the first.
    const auto threads = entries_of("/proc/self/task");
    const auto descriptors = entries_of("/proc/self/fd");

    for (int run = 0; run < 3; ++run) {
        const Running_Library library({.onVoiceDataEvent = [](auto...) {}}, LOG_SINK_FILE, logs.path().c_str());
        EXPECT_EQ(start_server(), 1);
        EXPECT_EQ(zvxserver_stopVirtualServer(start_server()), ERROR_ok);
    }
    EXPECT_EQ(entries_of("/proc/self/fd"), descriptors);
    EXPECT_TRUE(eventually([&] { return entries_of("/proc/self/task") <= threads; }));
}

TEST(ServerLifetime, StartsOnceAndStopsAnyNumberOfTimes) {
    EXPECT_EQ(zvxserver_destroyServerLib(), ERROR_ok);
    EXPECT_EQ(zvxserver_initServerLib(nullptr, LOG_SINK_NONE, nullptr), ERROR_invalid_parameter);
    EXPECT_EQ(zvxserver_stopVirtualServer(1), ERROR_server_library_not_initialized);

    zvxserver_setLogVerbosity(LogLevel_CRITICAL);
    const Running_Library library(logging_host, LOG_SINK_CALLBACK);
    const uint64_t server = start_server();
    EXPECT_EQ(zvxserver_initServerLib(&logging_host, LOG_SINK_NONE, nullptr), ERROR_undefined_error);
    EXPECT_THAT(running_servers(), ElementsAre(server));
    EXPECT_EQ(log_messages.at(0), "Zentravox Server " + text_from(zvxserver_getServerLibVersion));
    EXPECT_THAT(log_messages[0], HasSubstr(std::to_string(result_of<uint64_t>(zvxserver_getServerLibVersionNumber))));
}

TEST(ServerLifetime, WritesOneLogFileForItselfAndOneForEachServer) {
    const Temp_Folder folder;
    const ServerLibFunctions no_callbacks{};
    EXPECT_NE(zvxserver_initServerLib(&no_callbacks, LOG_SINK_FILE, (folder / "no/parent").c_str()), ERROR_ok);
    {
        const Running_Library library(no_callbacks, LOG_SINK_FILE | LOG_SINK_CALLBACK, (folder / "logs").c_str());
        start_server();
    }
    std::map<std::string, std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(folder / "logs"))
        files[file.path().filename()] = read_file(file);
    const std::string base = R"(zvserver_[0-9]{4}-[0-9]{2}-[0-9]{2}__[0-9]{2}_[0-9]{2}_[0-9]{2}\.[0-9]{6})";
    EXPECT_THAT(files, ElementsAre(Pair(MatchesRegex(base + "_0.log"), HasSubstr("No User-Logging will take place")),
                                   Pair(MatchesRegex(base + "_1.log"), HasSubstr("listening on 127.0.0.1:"))));
}

TEST(ServerLifetime, ACallbackCannotStartOrStopTheLibraryButCanCallItAtAnyTime) {
    const auto meddle = [](auto...) {
        EXPECT_EQ(zvxserver_destroyServerLib(), ERROR_undefined_error);
        EXPECT_EQ(zvxserver_initServerLib(&logging_host, LOG_SINK_NONE, nullptr), ERROR_undefined_error);
        EXPECT_THAT(zvxserver_stopVirtualServer(99),
                    AnyOf(ERROR_server_is_not_running, ERROR_server_library_not_initialized));
    };
    const Running_Library library({.onChannelCreatedEvent = meddle, .onUserLoggingMessageEvent = meddle},
                                  LOG_SINK_CALLBACK);
    create_channel(start_server(), "Room");
}

TEST(ServerLifetime, ACallbackOnTheHostsOwnThreadCanStopItsServer) {
    const Running_Library library(
        {.onChannelDeletedEvent = [](uint64_t server, auto...) { zvxserver_stopVirtualServer(server); }});
    const uint64_t server = start_server();
    const uint64_t room = create_channel(server, "Room");
    create_channel(server, "Closet", room);
    EXPECT_EQ(zvxserver_channelDelete(server, room, 0), ERROR_ok);
    EXPECT_THAT(running_servers(), IsEmpty());
}

TEST(ServerLifetime, ACallThatWaitsForAServerFindsItStopped) {
    static std::future<unsigned> waiting;
    const auto stop_under_a_caller = [](uint64_t server, auto...) {
        waiting = std::async(std::launch::async, zvxserver_setChannelVariableAsInt, server, 0, CHANNEL_ORDER, 0);
        EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        zvxserver_stopVirtualServer(server);
    };
    const Running_Library library({.onChannelDeletedEvent = stop_under_a_caller});
    const uint64_t server = start_server();
    ASSERT_EQ(zvxserver_channelDelete(server, create_channel(server, "Room"), 0), ERROR_ok);
    EXPECT_EQ(waiting.get(), ERROR_invalid_server_id);
}

TEST(ServerLifetime, AServerThatIsCreatedWhileTheLibraryStopsIsRefused) {
    static std::atomic<unsigned> outcome = ERROR_ok;
    static std::atomic_flag tried;
    const auto replace_server = [](const char* message, auto...) {
        uint64_t server = 0;
        if (message != std::string_view("stopped") || tried.test_and_set()) return;
        outcome = zvxserver_createVirtualServer(0, "127.0.0.1", "Heir", nullptr, 8, &server);
    };
    {
        const Running_Library library({.onUserLoggingMessageEvent = replace_server}, LOG_SINK_CALLBACK);
        start_server();
    }
    EXPECT_EQ(outcome, ERROR_server_library_not_initialized);
}

TEST(ServerIds, CountUpAndCanBeChosenOnceFree) {
    const Running_Library library;
    for (int i = 0; i < 3; ++i) start_server();
    EXPECT_EQ(zvxserver_stopVirtualServer(2), ERROR_ok);
    EXPECT_EQ(zvxserver_stopVirtualServer(2), ERROR_server_is_not_running);
    EXPECT_EQ(zvxserver_flushVirtualServerVariable(2), ERROR_invalid_server_id);
    EXPECT_EQ(start_server(), 4);

    uint64_t id = 0;
    EXPECT_EQ(zvxserver_createVirtualServer2(describe_server(3).get(), 0, &id), ERROR_invalid_server_id);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(zvxserver_createVirtualServer2(describe_server(2).get(), 0, &id), ERROR_ok);
    EXPECT_EQ(zvxserver_createVirtualServer2(describe_server(5).get(), 0, &id), ERROR_ok);
    start_server();
    EXPECT_THAT(running_servers(), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(ServerIds, OnlyOneOfManyThreadsGetsTheSame) {
    const Running_Library library;
    constexpr int contenders = 6;
    std::latch ready(contenders);
    std::atomic<int> winners = 0;
    std::vector<std::jthread> threads;
    for (int i = 0; i < contenders; ++i) {
        threads.emplace_back([&, holder = describe_server(7)] {
            uint64_t id = 0;
            ready.arrive_and_wait();
            winners += zvxserver_createVirtualServer2(holder.get(), 0, &id) == ERROR_ok;
        });
    }
    threads.clear();
    EXPECT_EQ(winners, 1);
}

TEST(ServerIds, AFailedCreationFreesItsIdAndLeavesTheOtherServerAlone) {
    const Running_Library library(logging_host, LOG_SINK_CALLBACK);
    const uint64_t first = start_server();
    uint64_t id = 99;
    EXPECT_EQ(zvxserver_createVirtualServer(65536, "127.0.0.1", "Name", nullptr, 8, &id), ERROR_invalid_parameter);
    EXPECT_EQ(id, 99);
    EXPECT_NE(zvxserver_createVirtualServer(0, "127.0.0.1", "Name", "no key pair", 8, &id), ERROR_ok);
    EXPECT_EQ(zvxserver_createVirtualServer(0, "127.0.0.1, no address", "Name", nullptr, 8, &id),
              ERROR_unable_to_bind_network_port);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(zvxserver_createVirtualServer2(describe_server(9, 0, last_port()).get(), 0, &id),
              ERROR_port_already_in_use);
    EXPECT_EQ(zvxserver_createVirtualServer2(describe_server(9).get(), 0, &id), ERROR_ok);
    EXPECT_THAT(running_servers(), ElementsAre(first, 9));
}

TEST(ServerLifetime, AServerCanBeReadWhileItIsEditedAndStopped) {
    const Running_Library library;
    const uint64_t server = start_server();
    auto reader = std::async(std::launch::async, [&] {
        unsigned error = ERROR_ok;
        for (uint64_t bytes = 0; !error; std::this_thread::yield()) {
            char* name = nullptr;
            error = zvxserver_getVirtualServerVariableAsString(server, VIRTUALSERVER_NAME, &name);
            zvxserver_freeMemory(name);
            if (!error)
                error =
                    zvxserver_getVirtualServerConnectionVariableAsUInt64(server, CONNECTION_BYTES_SENT_TOTAL, &bytes);
        }
        return error;
    });
    for (int length = 3; length < 60; ++length) {
        zvxserver_setVirtualServerVariableAsString(server, VIRTUALSERVER_NAME, std::string(length, 'x').c_str());
        EXPECT_EQ(zvxserver_flushVirtualServerVariable(server), ERROR_ok);
    }
    zvxserver_stopVirtualServer(server);
    EXPECT_EQ(reader.get(), ERROR_invalid_server_id);
}

} // namespace
} // namespace com::zentravox::test
