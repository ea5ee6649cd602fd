#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace com::zentravox::test {

/// Carries UDP datagrams between clients and a server on this machine, each way after a delay, as a router of a distant
/// network would. The server sees all clients at the relay's address, each client at a port of its own.
class Delaying_Relay {
public:
    enum class Way { to_server, to_client };

    /// Whether the datagram is lost on its way. Called on the relay's thread, in the order that the datagrams come.
    using Loss = std::function<bool(Way way, std::uint16_t client_port, std::span<const std::uint8_t> datagram)>;

    /// @param server_address  A numeric IPv4 or IPv6 address.
    Delaying_Relay(const std::string& server_address, std::uint16_t server_port, std::chrono::milliseconds one_way,
                   Loss loss = {});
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
