#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <span>
#include <system_error>

#include "common/net/transmission.hpp"
#include "common/net/transmission_receive_base.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox {

/// One bound UDP socket and the owner of its datagrams. Any thread may use it, also after it has been closed.
class UDPSocketData : public GenericSocketData {
public:
    /// Binds a socket, which for IPv6 takes no IPv4. A server's has a large receive buffer and learns at which local
    /// address each datagram arrived. Throws boost::system::system_error.
    UDPSocketData(boost::asio::io_context& context, Role role, const ZV_Endpoint_Both& local,
                  TransmissionReceiveBase& owner);
    ~UDPSocketData() override;

    int get_protocol() const override { return m_local.is_v4() ? AF_INET : AF_INET6; }
    const ZV_Endpoint_Both& local_endpoint() const { return m_local; }
    bool is_owned_by(const TransmissionReceiveBase* owner) const { return m_owner == owner; }

    /// Sends past the hooks, and waits while the system's buffer is full. A datagram that fails does not stop the
    /// others; the result is the last failure. A closed socket drops them without one.
    std::error_code send(std::span<const Routed_Datagram> datagrams);

protected:
    /// Sees each datagram before the incoming hook, and answers true to keep it from the hook and the owner.
    virtual bool intercept(Byte_View /*datagram*/, const Packet_Origin& /*origin*/) { return false; }

    /// Called once, as the socket begins to close: what is sent now still leaves, and datagrams may still come.
    virtual void on_closing() {}

    /// Called once the socket is closed, and no datagram is being handed over any more.
    virtual void on_closed() {}

private:
    friend class UDPSocket;
    struct Socket;

    /// Calls `then` on a thread of the pool, unless the socket is closed first.
    void when_readable(std::function<void()> then);

    /// Cuts `buffer` to the datagram, and fills in the peer and the local address.
    std::error_code receive(Byte_Span& buffer, Packet_Origin& origin);

    /// Waits for the datagrams that are being handed over, so it must not be called from within one.
    void close();

    TransmissionReceiveBase* const m_owner;
    ZV_Endpoint_Both m_local;
    bool m_any_address = false;

    std::atomic<bool> m_closed = false;
    std::shared_mutex m_delivery_mutex; ///< Held shared while a datagram is handed over.
    std::shared_mutex m_socket_mutex;   ///< Held shared during system calls, so that the descriptor stays ours.
    std::unique_ptr<Socket> m_socket;
};

} // namespace com::zentravox
