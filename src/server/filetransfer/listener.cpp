/*
 * Takes in connections and hands each on once its whole key has arrived. The timer starts the
 * accepts; a successful accept starts the next one and, if admitted, puts the new connection in
 * the pending list, where reads repeat until the key is full. The completion handlers run later
 * and lock the loop's mutex themselves, while the other methods expect it held.
 */
#include "server/filetransfer/listener.hpp"

#include <mutex>
#include <utility>

#include <boost/asio/buffer.hpp>

namespace com::zentravox::serverlib {

Listener::Listener(commonlib::Transfer_Loop& loop, Acceptors acceptors, Admission& admission, Key_Handler on_key)
    : m_loop(loop), m_admission(admission), m_on_key(std::move(on_key)), m_acceptors(std::move(acceptors.sockets)) {
    for (Acceptor& acceptor : m_acceptors) m_resting.push_back(&acceptor);
}

void Listener::onTimer(Clock::time_point now) {
    if (!m_accepting) return;
    for (Acceptor* acceptor : std::exchange(m_resting, {})) accept(*acceptor);
    for (Pending_Connection& connection : m_pending) {
        // The entry stays listed: closing ends its read with an error, and `onKeyReceived` then
        // frees the place and erases it.
        if (now >= connection.deadline) connection.socket->close_with_reset();
    }
}

void Listener::stop() {
    m_accepting = false;
    Socket_Error ignored;
    for (Acceptor& acceptor : m_acceptors) acceptor.close(ignored);
    for (Pending_Connection& connection : m_pending) connection.socket->close_with_reset();
}

void Listener::accept(Acceptor& acceptor) {
    auto socket = std::make_unique<commonlib::Transfer_Socket>(m_loop.thread.context());
    // Taken before the pointer moves into the handler, as the call's arguments may be evaluated in
    // either order.
    boost::asio::ip::tcp::socket& target = *socket;
    acceptor.async_accept(target, [this, &acceptor, socket = std::move(socket)](const Socket_Error& error) mutable {
        onAccept(acceptor, error, std::move(socket));
    });
}

void Listener::onAccept(Acceptor& acceptor, const Socket_Error& error, Socket socket) {
    std::unique_lock lock(m_loop.mutex);
    if (!m_accepting) return socket->close_with_reset();
    if (error) {
        m_resting.push_back(&acceptor);
        lock.unlock();
        return file_manager_log.error("Error accepting filetransfer ", error.message());
    }
    accept(acceptor);
    admit(std::move(socket));
}

void Listener::admit(Socket socket) {
    Socket_Error peer_is_gone;
    const ZV_Endpoint_Both peer = socket->remote_endpoint(peer_is_gone);
    auto place = peer_is_gone ? std::nullopt : m_admission.admitConnection(peer.get_ip_address());
    if (!place) return socket->close_with_reset();

    // List iterators stay valid while other connections come and go, so the read can carry one.
    read_key(m_pending.insert(m_pending.end(), {std::move(socket), std::move(*place), m_loop.clock.now() + key_wait}));
}

void Listener::read_key(Pending_List::iterator connection) {
    // Asks for no more than the rest of the key, so what follows it stays in the socket for the
    // transfer.
    connection->socket->async_read_some(
        boost::asio::buffer(connection->key) + connection->received,
        [this, connection](const Socket_Error& error, std::size_t count) { onKeyReceived(connection, error, count); });
}

void Listener::onKeyReceived(Pending_List::iterator connection, const Socket_Error& error, std::size_t count) {
    const std::lock_guard lock(m_loop.mutex);
    connection->received += count;
    if (!error && connection->received < connection->key.size()) return read_key(connection);

    m_admission.releaseAdmission(connection->place);
    if (error) {
        connection->socket->close_with_reset();
    } else if (connection->socket->is_open()) {
        // The timer or `stop` may have closed the socket after the read succeeded but before this
        // ran; the key is then dropped.
        m_on_key({connection->key.begin(), connection->key.end()}, std::move(connection->socket));
    }
    m_pending.erase(connection);
}

} // namespace com::zentravox::serverlib
