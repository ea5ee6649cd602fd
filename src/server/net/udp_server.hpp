#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/errors/error.hpp"
#include "common/net/udp_socket.hpp"
#include "server/net/datagram_filter.hpp"

namespace com::zentravox::server::net {

class UDPServerSocketData;

/// The UDP sockets of all virtual servers. They share its threads, and no socket.
class UDPServer : public UDPSocket {
public:
    /// @param thread_count  1 to 30.
    /// @param web_clients   Makes the filter of each socket of a virtual server that accepts web clients.
    explicit UDPServer(std::size_t thread_count, Datagram_Hook incoming = nullptr, Datagram_Hook outgoing = nullptr,
                       Datagram_Filter_Factory web_clients = {});

    using Web_Servers = std::vector<std::weak_ptr<Datagram_Filter>>;

    /// Binds the port on each address, or on the default ones if none is given. Addresses of a family that the system
    /// lacks are skipped; any other failure leaves nothing bound. `removeOwnerPorts` undoes it.
    /// @param web_servers  Gets the filter of each socket that serves web clients.
    /// @return `port_already_in_use`, or `unable_to_bind_network_port`, which is logged.
    Error registerPort(TransmissionReceiveBase& receiver, SCBody& sink, const std::vector<std::string>& addresses,
                       std::uint16_t port, Transport_Owner& owner, Web_Servers* web_servers = nullptr);

private:
    using Sockets = std::vector<std::shared_ptr<UDPServerSocketData>>;

    Error bind(TransmissionReceiveBase& receiver, const std::string& address, std::uint16_t port, Sockets& opened);
    /// Null if the socket serves no web clients.
    std::shared_ptr<Datagram_Filter> serve_web_clients(const std::shared_ptr<UDPServerSocketData>& socket, SCBody& sink,
                                                       Transport_Owner& owner);

    const Datagram_Filter_Factory m_web_clients;
};

} // namespace com::zentravox::server::net
