#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {

/// A server and many clients of it, all logged in, on a network that the test carries.
class Crowd {
public:
    using Peer = Engine_Side<PacketHandler>;

    explicit Crowd(std::uint16_t size);

    /// Client IDs count from 1.
    Peer& peer(std::uint16_t id) { return *m_peers.at(id - 1); }
    std::uint16_t size() const { return static_cast<std::uint16_t>(m_peers.size()); }

    void send_to(std::uint16_t id, std::string_view command);
    void send_to_all(std::string_view command);

    /// One tick of every timer, and all datagrams carried.
    void tick();

    std::size_t commands_delivered() const;

    Manual_Clock clock;
    Engine_Side<Plain_Server> server{Role::server, endpoint("192.0.2.1", 9987), clock};

    /// Says of each datagram that a client sends whether the network loses it.
    std::function<bool(std::uint16_t from, const Bytes& datagram)> loses_from_client;
    /// Sees each datagram that the server sends, on the tick that it was sent, and says whether the network loses it.
    std::function<bool(std::uint16_t to, const Bytes& datagram)> loses_from_server;

private:
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::unordered_map<ZV_Endpoint_Both, std::uint16_t> m_by_address;
};

/// Whether a datagram from a server is a command packet; resends are byte for byte the same as the first copy.
bool is_command(const Bytes& datagram, Role sender);

} // namespace com::zentravox::test
