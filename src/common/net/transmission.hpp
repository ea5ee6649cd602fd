#pragma once

#include <cstddef>
#include <span>

#include "base/bytes.hpp"
#include "common/packet/socket_data.hpp"

namespace com::zentravox {

/// A finished datagram and the way that it takes.
struct Routed_Datagram {
    Byte_Span bytes;
    Packet_Origin route;
};

/// What a packet engine sends through. Any thread may send, and a datagram has left (or is lost) when the call returns.
class Transmission {
public:
    virtual ~Transmission() = default;

    /// The bytes may be changed on their way out.
    virtual void sendData(Byte_Span datagram, const Packet_Origin& route) = 0;

    /// The same as sending them one by one, but a transport may do it in fewer system calls.
    virtual void send_batch(std::span<const Routed_Datagram> datagrams) {
        for (const auto& datagram : datagrams) sendData(datagram.bytes, datagram.route);
    }

    /// The bytes that the statistics add to each datagram for the headers of the network.
    virtual std::size_t getPerPacketOverhead() const = 0;
};

} // namespace com::zentravox
