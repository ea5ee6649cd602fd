#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/rig/calls.hpp"
#include "system/rig/events.hpp"
#include "system/rig/free_port.hpp"

namespace com::zentravox::test {

/// The server library, running. Warnings go to the console, unless the callbacks take the log.
class Server_Library {
public:
    /// The empty slots for clients, channels, texts and talking are filled with recorders: see `Server::events`.
    explicit Server_Library(ServerLibFunctions callbacks = {});
    Server_Library(const Server_Library&) = delete;
    Server_Library& operator=(const Server_Library&) = delete;
    ~Server_Library();
};

/// A property of a channel. Any type can be set from its text.
struct Channel_Setting {
    ChannelProperty property;
    std::string value;
};

/// A setting that a virtual server takes only when it is created, such as a bandwidth limit.
struct Creation_Setting {
    VirtualServerProperty property;
    std::uint64_t value;
};

/// A virtual server on a free port.
class Server {
public:
    explicit Server(unsigned max_clients = 32, std::string address = "127.0.0.1",
                    const std::vector<Creation_Setting>& settings = {});
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    std::uint64_t id() const { return m_id; }
    /// Where a client reaches it.
    std::string address() const { return m_address == "0.0.0.0" ? "127.0.0.1" : m_address; }
    unsigned port() const { return m_port; }
    Events& events() const;

    /// The result of a getter whose first parameter is the server's ID.
    auto get(auto function, auto... arguments) const { return from_server(function, m_id, arguments...); }

    void set(VirtualServerProperty property, const std::string& value);

    std::uint64_t default_channel() const { return m_default_channel; }

    /// A permanent one.
    std::uint64_t create_channel(const std::string& name, const std::vector<Channel_Setting>& settings = {},
                                 std::uint64_t parent = 0);
    void edit_channel(std::uint64_t channel, const std::vector<Channel_Setting>& settings);

private:
    unsigned create_with(const std::vector<Creation_Setting>& settings, unsigned max_clients);
    void stage(std::uint64_t channel, const std::vector<Channel_Setting>& settings);

    const std::string m_address;
    std::uint64_t m_id = 0;
    unsigned m_port = 0;
    std::uint64_t m_default_channel = 0;
};

/// Where a user connects: to a server of this process, or to any port of the loopback interface.
struct Destination {
    Destination(const Server& server) : address(server.address()), port(server.port()) {}
    Destination(unsigned loopback_port) : port(loopback_port) {}

    std::string address = "127.0.0.1";
    unsigned port;
};

} // namespace com::zentravox::test
