/*
 * Adds the TLS handshake and the shutdown to the socket connection. Both queue their work through
 * start() and let finishing() turn the error code into a result. A successful handshake sets
 * m_encrypted under the lock.
 */
#include "http/transport/https_connection.hpp"

#include <utility>

namespace com::zentravox::http {
namespace {

using boost::asio::ip::tcp;
using enum RequestResponseError;

tcp::socket::shutdown_type directions(HttpConnection::ShutdownType type) {
    switch (type) {
        case HttpConnection::ShutdownType::read: return tcp::socket::shutdown_receive;
        case HttpConnection::ShutdownType::write: return tcp::socket::shutdown_send;
        default: return tcp::socket::shutdown_both;
    }
}

} // namespace

void BoostHttpConnectionHTTPS::async_handshake(IO_Completion completion) {
    auto on_handshake = finishing(completion, SSL_ERROR, [this] { m_encrypted = true; });
    start(completion, [host = m_identifier.target_host, completion, on_handshake](ssl_stream& stream) {
        boost::system::error_code error;
        // Small writes go out without waiting for earlier ones to be acknowledged. A socket that
        // is not open fails here, before any handshake begins.
        stream.lowest_layer().set_option(tcp::no_delay(true), error);
        if (error) return completion({CONNECT_ERROR, "socket layer invalid"});
        stream.async_handshake(host, on_handshake);
    });
}

void BoostHttpConnectionHTTPS::async_shutdown(ShutdownType type, IO_Completion completion) {
    auto on_shutdown = finishing(completion, IO_ERROR);
    start(completion, [type, encrypted = is_encrypted(), on_shutdown = std::move(on_shutdown)](ssl_stream& stream) {
        // A TLS shutdown has no separate directions, so type counts only for a plain socket.
        if (encrypted) return stream.async_shutdown(on_shutdown);
        boost::system::error_code error;
        stream.lowest_layer().shutdown(directions(type), error);
        on_shutdown(error);
    });
}

} // namespace com::zentravox::http
