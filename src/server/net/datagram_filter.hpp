#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "base/bytes.hpp"
#include "common/packet/socket_data.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox {
class SCBody;
}

namespace com::zentravox::server::net {

class Transport_Owner;

/// A second protocol on a virtual server's socket: that of web clients.
class Datagram_Filter {
public:
    virtual ~Datagram_Filter() = default;

    /// Sees every datagram first, one at a time, and answers true to keep it from the host's hook and the packet
    /// handler. The bytes are lent for the call. `origin` names the sender and the local address that it reached.
    virtual bool handlePacket(Byte_View datagram, const Packet_Origin& origin) = 0;

    /// Called once, without the server lock, as the socket closes, while what it sends still leaves. It must wait for
    /// its own calls into the virtual server and the sink, which may both be gone afterwards. `handlePacket` may still
    /// be called until the socket has closed.
    virtual void shutdown() = 0;

    /// The connections that have said their last words and wait for them to arrive. A virtual server that stops gives
    /// them a while before it closes the socket. Any thread may ask.
    virtual std::size_t connections_ending() const { return 0; }
};

/// What a filter is made with.
struct Filtered_Socket {
    /// Sends at most 1472 bytes to `route.peer`, past the host's hook. The origin of a received datagram is the route
    /// that answers from the address which it reached. Any thread may call it; once the socket is closed it does
    /// nothing.
    using Send = std::function<void(Byte_Span datagram, const Packet_Origin& route)>;

    boost::asio::io_context& io; ///< Run by the socket threads.
    Transport_Owner& owner;
    SCBody& sink;
    ZV_Endpoint_Both local;
    Send send;
};

/// May throw, which leaves the socket without a filter.
using Datagram_Filter_Factory = std::function<std::shared_ptr<Datagram_Filter>(Filtered_Socket)>;

} // namespace com::zentravox::server::net
