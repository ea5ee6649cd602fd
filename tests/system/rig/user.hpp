#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "system/rig/calls.hpp"
#include "system/rig/events.hpp"
#include "system/rig/headset.hpp"
#include "system/rig/server.hpp"

namespace com::zentravox::test {

/// The client library, running. Warnings go to the console, unless the callbacks take the log.
class Client_Library {
public:
    /// The empty slots of posted callbacks are filled with recorders: see `User::events`.
    explicit Client_Library(ClientUIFunctions callbacks = {}, const std::string& resources_folder = "nosound");
    Client_Library(const Client_Library&) = delete;
    Client_Library& operator=(const Client_Library&) = delete;
    ~Client_Library();
};

struct Login_Options {
    std::uint64_t channel = 0; ///< 0 for the default one.
    std::string channel_password{};
    std::string server_password{};
};

/// A handler with an identity of its own. It leaves its server in good order when it is destroyed.
class User {
public:
    /// A server takes no nickname of fewer than three characters.
    explicit User(std::string nickname);

    /// One who has logged in.
    User(std::string nickname, const Destination& server, const Login_Options& options = {});

    User(const User&) = delete;
    User& operator=(const User&) = delete;
    ~User();

    /// The result of a getter whose first parameter is the handler's ID.
    auto get(auto function, auto... arguments) const { return from_client(function, m_handler, arguments...); }

    std::uint64_t handler() const { return m_handler; }
    const std::string& identity() const { return m_identity; }
    std::uint16_t id() const { return get(zvxclient_getClientID); }
    std::uint64_t channel() const { return get(zvxclient_getChannelOfClient, id()); }

    Events& events() const;
    Event await(std::string_view name, const Pattern& pattern = {}) const { return events().await(name, pattern); }

    void start_connecting(const Destination& server, const Login_Options& options = {});

    /// These wait for STATUS_CONNECTION_ESTABLISHED and STATUS_DISCONNECTED.
    void connect(const Destination& server, const Login_Options& options = {});
    void disconnect(const std::string& message = "");

    /// Calls a request function with the handler's ID, these arguments and a new return code.
    /// @return The function's error if it has one, and else that of the server's answer.
    [[nodiscard]] unsigned request(auto function, auto... arguments) {
        return answer_to([&](const char* code) { return function(m_handler, arguments..., code); });
    }

    /// Returns when all that the server sent before this call has been reported.
    void catch_up();

    void move_to(std::uint64_t channel, const std::string& password = "");

    /// Sets a property of the own client, and waits until the server has it.
    void update(ClientProperty property, const std::string& value);

    /// Opens a device in both directions, and has its sound sent all the time and as it is.
    void open_devices(const std::string& mode = "", const std::string& device_id = "");

    /// A custom device of this user's own, which the first call opens in that way.
    Headset& headset();

private:
    unsigned answer_to(const std::function<unsigned(const char* return_code)>& send);

    const std::string m_nickname;
    const std::string m_identity;
    const std::uint64_t m_handler;
    unsigned m_requests = 0;
    std::optional<Headset> m_headset;
};

} // namespace com::zentravox::test
