#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace com::zentravox::test {

/// Carries UDP datagrams between clients and a server on this machine, each way after a delay, as a router of a distant
/// network would. The server sees all clients at the relay's address, each client at a port of its own.
class Delaying_Relay {
public:
    /// @param server_address  A numeric IPv4 or IPv6 address.
    Delaying_Relay(const std::string& server_address, std::uint16_t server_port, std::chrono::milliseconds one_way);
    Delaying_Relay(const Delaying_Relay&) = delete;
    Delaying_Relay& operator=(const Delaying_Relay&) = delete;
    ~Delaying_Relay();

    /// Where the clients send, at the server's address.
    std::uint16_t port() const { return m_port; }

private:
    struct Shared;

    std::unique_ptr<Shared> m_shared;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

} // namespace com::zentravox::test
