/*
 * Wraps the library's C functions so that a test can write a call as an expression. result_of()
 * turns an error code plus an out parameter into a return value, list_of() builds on it for arrays
 * and text_from() on that for strings. A failed call is recorded by EXPECT_EQ and the test goes
 * on.
 */
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include <zentravox/server.h>

namespace com::zentravox::test {

/// The server library through its public interface, for the length of a scope.
class Running_Library {
public:
    explicit Running_Library(const ServerLibFunctions& callbacks = {}, int log_sinks = LOG_SINK_NONE,
                             const char* log_folder = nullptr) {
        EXPECT_EQ(zvxserver_initServerLib(&callbacks, log_sinks, log_folder), ERROR_ok);
    }
    // A copy would shut the library down a second time.
    Running_Library(const Running_Library&) = delete;
    ~Running_Library() { EXPECT_EQ(zvxserver_destroyServerLib(), ERROR_ok); }
};

/// Calls a function whose last parameter is its result, and expects success.
template <class Result>
Result result_of(auto function, auto... arguments) {
    // Zeroed first, so a call that fails without writing yields 0 or null, which list_of() reads
    // as an empty list.
    Result result{};
    EXPECT_EQ(function(arguments..., &result), ERROR_ok);
    return result;
}

// The array ends at its first zero element: 7, 9, 0 gives {7, 9}.
template <class Item>
std::vector<Item> list_of(auto function, auto... arguments) {
    Item* const items = result_of<Item*>(function, arguments...);
    std::vector<Item> list;
    for (const Item* item = items; item && *item; ++item) list.push_back(*item);
    zvxserver_freeMemory(items);
    return list;
}

std::string text_from(auto function, auto... arguments) {
    const auto characters = list_of<char>(function, arguments...);
    return {characters.begin(), characters.end()};
}

inline uint64_t start_server() {
    return result_of<uint64_t>(zvxserver_createVirtualServer, 0, "127.0.0.1", "Test server", nullptr, 8);
}

inline std::vector<uint64_t> running_servers() {
    return list_of<uint64_t>(zvxserver_getVirtualServerList);
}

// The variables are set on channel id 0, and the flush then creates the channel from them, so it
// must come last.
inline uint64_t create_channel(uint64_t server, const std::string& name, uint64_t parent = 0) {
    EXPECT_EQ(zvxserver_setChannelVariableAsString(server, 0, CHANNEL_NAME, name.c_str()), ERROR_ok);
    EXPECT_EQ(zvxserver_setChannelVariableAsInt(server, 0, CHANNEL_FLAG_PERMANENT, 1), ERROR_ok);
    return result_of<uint64_t>(zvxserver_flushChannelCreation, server, parent);
}

using Server_Holder = std::unique_ptr<ZVXVirtualServerCreationParams, decltype(&zvxserver_freeMemory)>;

// The holder frees the parameters through the library's own function, not delete.
inline Server_Holder describe_server(uint64_t id, unsigned channels = 0, int port = 0) {
    Server_Holder holder(result_of<ZVXVirtualServerCreationParams*>(zvxserver_makeVirtualServerCreationParams),
                         zvxserver_freeMemory);
    EXPECT_EQ(zvxserver_setVirtualServerCreationParams(holder.get(), port, "127.0.0.1", nullptr, 8, channels, id),
              ERROR_ok);
    return holder;
}

} // namespace com::zentravox::test
