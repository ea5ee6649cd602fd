#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "common/net/udp_socket.hpp"

namespace com::zentravox {

/// The sockets of all of a client library's connections.
class UDPClient final : public UDPSocket {
public:
    UDPClient(std::size_t thread_count, Datagram_Hook incoming, Datagram_Hook outgoing)
        : UDPSocket(Role::client, thread_count, incoming, outgoing) {}

    /// Binds an IPv4 socket and, where there is IPv6, one for that; in this order. Port 0 lets the system choose.
    /// @return None after a failure, which is logged, and when the transport is not running.
    std::vector<std::shared_ptr<GenericSocketData>> registerClientPort(TransmissionReceiveBase& owner, int port);
    std::vector<std::shared_ptr<GenericSocketData>> registerClientPort(TransmissionReceiveBase& owner);

private:
    template <class Describe>
    std::vector<std::shared_ptr<GenericSocketData>> bind_all(TransmissionReceiveBase& owner, int port,
                                                             Describe describe);
};

} // namespace com::zentravox
