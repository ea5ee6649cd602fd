#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "common/packet/endpoint.hpp"

namespace com::zentravox {

/// The record of one socket. Packets and connections share it, so it outlives the closing of its socket.
/// The base itself stands in where there is no socket.
class GenericSocketData {
public:
    virtual ~GenericSocketData() = default;

    /// The socket's address family, AF_INET or AF_INET6. Must not be asked of the stand-in.
    virtual int get_protocol() const;
};

/// The local address at which a datagram arrived. A reply that names it leaves from there, whichever address the
/// routing table would have chosen.
struct Packet_Info {
    std::array<std::uint8_t, 16> address{}; ///< Of an IPv4 address, the first four bytes.
    std::uint32_t interface_index = 0;
    bool is_v4 = true;

    bool operator==(const Packet_Info&) const = default;
};

/// Where a datagram came from, and so the way back to its sender.
struct Packet_Origin {
    ZV_Endpoint_Both peer;
    int socket_id = 0;
    std::shared_ptr<GenericSocketData> socket;
    std::optional<Packet_Info> local;
};

} // namespace com::zentravox
