/*
 * Binds a virtual server's port on its addresses and hands the sockets to the shared threads in
 * one go. `registerPort` gathers the bound sockets in a local list, so a failure half-way closes
 * them by dropping the list, before any has been handed over. If the owner accepts web clients,
 * each socket gets its filter next, which has to happen before `add_sockets`, as the filter
 * pointer has no lock. The socket owns its filter, while the filter reaches the socket only
 * through a weak pointer.
 */
#include "server/net/udp_server.hpp"

#include <exception>
#include <utility>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/udp.hpp>

#include "common/net/local_addresses.hpp"
#include "log/log.hpp"
#include "server/net/transport_owner.hpp"

namespace com::zentravox::server::net {

namespace {

constexpr Log_Channel logger{"UDPServers"};
constexpr std::size_t largest_web_datagram = 1472;

} // namespace

/// A virtual server's socket, which web clients may share with native ones.
class UDPServerSocketData final : public UDPSocketData {
public:
    using UDPSocketData::UDPSocketData;
    // A base destructor can no longer reach an override of this class, so the call is made here.
    // It covers a socket that is dropped without having been closed.
    ~UDPServerSocketData() override { on_closed(); }

    /// Before the socket is read.
    void set_filter(std::shared_ptr<Datagram_Filter> filter) { m_filter = std::move(filter); }

private:
    // Without a filter this is false, and the datagram is left to the native protocol.
    bool intercept(Byte_View datagram, const Packet_Origin& origin) override {
        return m_filter && m_filter->handlePacket(datagram, origin);
    }

    /// So that the filter's last words leave before the socket closes.
    void on_closing() override {
        // The filter is only shut down here and stays in place; `on_closed` lets go of it.
        if (m_filter) m_filter->shutdown();
        m_has_shut_down_filter = true;
    }

    /// Packets keep this record alive for longer than its virtual server, so the filter cannot wait for the destructor.
    void on_closed() override {
        // The exchange makes a second call harmless: when the destructor follows a normal close it
        // finds null. The flag keeps a filter that `on_closing` has shut down from being shut down
        // twice.
        const auto filter = std::exchange(m_filter, nullptr);
        if (filter && !m_has_shut_down_filter) filter->shutdown();
    }

    std::shared_ptr<Datagram_Filter> m_filter;
    bool m_has_shut_down_filter = false; ///< Belongs to the thread that closes the socket.
};

UDPServer::UDPServer(std::size_t thread_count, Datagram_Hook incoming, Datagram_Hook outgoing,
                     Datagram_Filter_Factory web_clients)
    : UDPSocket(Role::server, thread_count, incoming, outgoing), m_web_clients(std::move(web_clients)) {}

Error UDPServer::registerPort(TransmissionReceiveBase& receiver, SCBody& sink,
                              const std::vector<std::string>& addresses, std::uint16_t port, Transport_Owner& owner,
                              Web_Servers* web_servers) {
    Sockets opened;
    for (const auto& address : addresses.empty() ? default_bind_addresses() : addresses) {
        if (auto error = bind(receiver, address, port, opened)) return error;
    }
    // `bind` also reports `ok` for an address that it skipped. With "::1" as the only address on a
    // system without IPv6, the loop ends without an error and with no socket.
    if (opened.empty()) {
        logger.error("could not bind any default ip");
        return Error::unable_to_bind_network_port;
    }
    if (m_web_clients && owner.isWebRtcEnabled()) {
        for (const auto& socket : opened) {
            // A socket whose filter could not be made is still registered, and serves native
            // clients only.
            if (auto filter = serve_web_clients(socket, sink, owner); filter && web_servers)
                web_servers->push_back(std::move(filter));
        }
    }
    // Comes last, since the threads may read the sockets from here on.
    add_sockets(std::vector<std::shared_ptr<UDPSocketData>>(opened.begin(), opened.end()));
    return Error::ok;
}

Error UDPServer::bind(TransmissionReceiveBase& receiver, const std::string& address, std::uint16_t port,
                      Sockets& opened) {
    namespace asio = boost::asio;
    try {
        const asio::ip::udp::endpoint local(asio::ip::make_address(address), port);
        opened.push_back(std::make_shared<UDPServerSocketData>(io_context(), Role::server, local, receiver));
        return Error::ok;
    } catch (const boost::system::system_error& failure) {
        // A malformed address ends up here as well, because `make_address` throws the same
        // exception type. Its code matches none of the cases below, so it is logged and reported
        // as `unable_to_bind_network_port`.
        const auto& code = failure.code();
        if (code == asio::error::address_in_use) return Error::port_already_in_use;
        if (code == asio::error::no_protocol_option || code == asio::error::address_family_not_supported) {
            return Error::ok;
        }
        logger.error("could not bind ", address, " port ", port, " error code", code.category().name(), ":",
                     code.value(), " ", code.message());
        return Error::unable_to_bind_network_port;
    }
}

std::shared_ptr<Datagram_Filter> UDPServer::serve_web_clients(const std::shared_ptr<UDPServerSocketData>& socket,
                                                              SCBody& sink, Transport_Owner& owner) {
    // The filter keeps this function and the socket keeps the filter, so a strong pointer would
    // form a cycle and neither would ever be freed. Once the socket is gone, sending does nothing.
    auto send = [weak_socket = std::weak_ptr(socket)](Byte_Span bytes, const Packet_Origin& route) {
        // Longer datagrams are cut, not refused: of 1500 bytes, the first 1472 are sent.
        const Routed_Datagram datagram{bytes.first(std::min(bytes.size(), largest_web_datagram)), route};
        if (const auto alive = weak_socket.lock()) alive->send({&datagram, 1});
    };
    try {
        auto filter = m_web_clients({io_context(), owner, sink, socket->local_endpoint(), std::move(send)});
        socket->set_filter(filter);
        return filter;
    } catch (const std::exception& failure) {
        logger.error("failed to initialize webrtc socket: ", failure.what());
        return nullptr;
    }
}

} // namespace com::zentravox::server::net
