#include "common/net/tcp_peer_connection.hpp"

#include <functional>
#include <utility>

#include "common/net/networking.hpp"
#include "log/log.hpp"

namespace com::zentravox {

using boost::asio::ip::tcp;

namespace {

constexpr Log_Channel logger{};

} // namespace

NetWorking_TCP_Peer_Connection::NetWorking_TCP_Peer_Connection(NetWorking& networking, void* owner, tcp::socket socket)
    : m_owner(owner), m_peer_id(socket.native_handle()), m_networking(&networking), m_socket(std::move(socket)) {}

int NetWorking_TCP_Peer_Connection::init() {
    Lock lock(m_mutex);
    if (!m_networking) return 0;
    const auto onPeerAccepted = m_networking->socket_functions().onPeerAccepted;
    lock.unlock();
    const int answer = onPeerAccepted(m_peer_id, m_owner, this);
    lock.lock();
    if (answer != 0 && is_usable()) read_next();
    return answer;
}

void NetWorking_TCP_Peer_Connection::read_next() {
    m_socket->async_read_some(boost::asio::buffer(m_read_buffer),
                              std::bind_front(&NetWorking_TCP_Peer_Connection::on_read_done, shared_from_this()));
}

void NetWorking_TCP_Peer_Connection::on_read_done(const boost::system::error_code& error, std::size_t size) {
    Lock lock(m_mutex);
    if (!is_usable()) return;
    const auto onPeerData = m_networking->socket_functions().onPeerData;
    lock.unlock();
    if (error) {
        const bool is_orderly = error == boost::asio::error::eof;
        if (!is_orderly) logger.error("error reading tcp socket ", error.message());
        return close(!is_orderly);
    }
    onPeerData(m_read_buffer.data(), size, m_peer_id, m_owner);
    lock.lock();
    if (is_usable()) read_next();
}

void NetWorking_TCP_Peer_Connection::sendPacket(const char* data, int size) {
    const Lock lock(m_mutex);
    if (!is_usable() || size <= 0) return;
    m_collecting.append(data, static_cast<std::size_t>(size));
    if (!m_writing.empty()) return;
    m_writing.swap(m_collecting);
    write_next();
}

// Asio's own write-all would go on with the socket outside our lock.
void NetWorking_TCP_Peer_Connection::write_next() {
    m_socket->async_write_some(boost::asio::buffer(m_writing) + m_written,
                               std::bind_front(&NetWorking_TCP_Peer_Connection::on_write_done, shared_from_this()));
}

void NetWorking_TCP_Peer_Connection::on_write_done(const boost::system::error_code& error, std::size_t size) {
    Lock lock(m_mutex);
    if (!m_networking) return;
    m_written += size;
    if (m_written == m_writing.size()) {
        m_written = 0;
        m_writing.clear();
        m_writing.swap(m_collecting);
    }
    if (!error && !m_writing.empty()) return write_next();

    const bool is_over = error || m_closing;
    lock.unlock();
    if (error) logger.error("error writing tcp socket ", error.message());
    if (is_over) close(true);
}

void NetWorking_TCP_Peer_Connection::close(bool force) {
    const auto self = shared_from_this();
    Lock lock(m_mutex);
    if (!m_networking) return;
    boost::system::error_code ignored;
    m_socket->shutdown(tcp::socket::shutdown_receive, ignored);
    m_closing = true;
    if (!force && !m_writing.empty()) return;

    NetWorking& networking = *std::exchange(m_networking, nullptr);
    const bool calls_back = m_callback_after_close;
    const bool removes = m_remove_after_close;
    lock.unlock();
    // The descriptor is the peer's ID, so it must not be free for another before these are done.
    if (calls_back) networking.socket_functions().onPeerClosed(m_peer_id, m_owner);
    if (removes) networking.remove_peer(m_peer_id);

    lock.lock();
    m_socket->shutdown(tcp::socket::shutdown_send, ignored);
    m_socket.reset();
}

bool NetWorking_TCP_Peer_Connection::is_connected() const {
    const Lock lock(m_mutex);
    return m_socket.has_value();
}

ZV_Endpoint_Both NetWorking_TCP_Peer_Connection::get_endpoint() const {
    const Lock lock(m_mutex);
    boost::system::error_code ignored;
    return m_socket ? m_socket->remote_endpoint(ignored) : tcp::endpoint();
}

ZV_Endpoint_Both NetWorking_TCP_Peer_Connection::get_local_endpoint() const {
    const Lock lock(m_mutex);
    boost::system::error_code ignored;
    return m_socket ? m_socket->local_endpoint(ignored) : tcp::endpoint();
}

void NetWorking_TCP_Peer_Connection::set_do_callback_after_close(bool enabled) {
    const Lock lock(m_mutex);
    m_callback_after_close = enabled;
}

void NetWorking_TCP_Peer_Connection::set_do_remove_after_close(bool enabled) {
    const Lock lock(m_mutex);
    m_remove_after_close = enabled;
}

} // namespace com::zentravox
