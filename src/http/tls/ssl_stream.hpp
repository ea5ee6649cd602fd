#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "http/tls/tls_engine.hpp"

namespace com::zentravox::http {

/// A TCP socket with a TLS layer that the linked engine provides. Always held by a shared pointer.
///
/// The stream has a strand of its own, on which it must be used and on which it completes, never inside the starting
/// call. A pending operation keeps it alive. It queues nothing: one operation of each kind at a time.
class ssl_stream : public std::enable_shared_from_this<ssl_stream> {
public:
    using executor_type = boost::asio::ip::tcp::socket::executor_type;
    using Handler = std::function<void(const boost::system::error_code&)>;
    using Transfer_Handler = std::function<void(const boost::system::error_code&, std::size_t count)>;

    ssl_stream(boost::asio::io_context& io, std::shared_ptr<const Tls_Context> context);

    boost::asio::ip::tcp::socket& lowest_layer() { return m_socket; }
    executor_type get_executor() { return m_socket.get_executor(); }

    /// Once, on a connected socket. The peer's certificate must be for this host.
    void async_handshake(const std::string& host_name, Handler handler);
    /// A successful read of no bytes is the end of the stream.
    void async_read_some(boost::asio::mutable_buffer buffer, Transfer_Handler handler);
    void async_write_some(boost::asio::const_buffer buffer, Transfer_Handler handler);
    /// Sends the close notification, and does not wait for the peer's.
    void async_shutdown(Handler handler);

    /// Closes the socket without a word to the peer. Pending operations end as aborted.
    void close();

private:
    using Call = std::function<Tls_Step(Tls_Session&)>;

    /// Repeats the call whenever the socket is ready for it, until it has finished.
    void drive(Call call, Transfer_Handler handler);
    void complete(Transfer_Handler handler, const boost::system::error_code& error, std::size_t count);

    const std::shared_ptr<const Tls_Context> m_context;
    boost::asio::ip::tcp::socket m_socket;
    std::unique_ptr<Tls_Session> m_session;
};

} // namespace com::zentravox::http
