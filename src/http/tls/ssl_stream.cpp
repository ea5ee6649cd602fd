/*
 * Runs the steps of a TLS session over an asynchronous socket. Each operation wraps one session
 * call and hands it to drive, which tries it, waits for the socket if the session wants that, and
 * tries again. Results reach the handler through complete or from a failed wait. The handshake
 * must come first, because it creates the session that the others use.
 */
#include "http/tls/ssl_stream.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <utility>

namespace com::zentravox::http {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

ssl_stream::Transfer_Handler ignoring_count(ssl_stream::Handler handler) {
    return [handler = std::move(handler)](const error_code& error, std::size_t) { handler(error); };
}

} // namespace

ssl_stream::ssl_stream(asio::io_context& io, std::shared_ptr<const Tls_Context> context)
    : m_context(std::move(context)), m_socket(asio::make_strand(io)) {}

void ssl_stream::async_handshake(const std::string& host_name, Handler handler) {
    error_code error;
    // The session's calls must not block the strand, so this comes before the session exists.
    m_socket.non_blocking(true, error);
    if (!error) m_session = m_context->create_session(m_socket, host_name, error);
    if (error) return complete(ignoring_count(std::move(handler)), error, 0);
    drive(&Tls_Session::handshake, ignoring_count(std::move(handler)));
}

void ssl_stream::async_read_some(asio::mutable_buffer buffer, Transfer_Handler handler) {
    // Only the view is captured, not the bytes. The caller's buffer must stay valid until the
    // handler runs, since every retry uses it again.
    const std::span room(static_cast<char*>(buffer.data()), buffer.size());
    drive([room](Tls_Session& session) { return session.read(room); }, std::move(handler));
}

void ssl_stream::async_write_some(asio::const_buffer buffer, Transfer_Handler handler) {
    const std::string_view data(static_cast<const char*>(buffer.data()), buffer.size());
    drive([data](Tls_Session& session) { return session.write(data); }, std::move(handler));
}

void ssl_stream::async_shutdown(Handler handler) {
    drive(&Tls_Session::send_close_notification, ignoring_count(std::move(handler)));
}

void ssl_stream::close() {
    error_code ignored;
    m_socket.close(ignored);
}

void ssl_stream::drive(Call call, Transfer_Handler handler) {
    // Checked on every round: a wait may already have succeeded when close() is called, and its
    // retry then ends here as aborted without touching the session.
    if (!m_socket.is_open()) return complete(std::move(handler), asio::error::operation_aborted, 0);
    if (!m_session) return complete(std::move(handler), asio::error::not_connected, 0);

    const Tls_Step step = call(*m_session);
    if (step.outcome == Tls_Step::Outcome::finished) return complete(std::move(handler), step.error, step.count);

    const bool reading = step.outcome == Tls_Step::Outcome::wants_to_read;
    // The direction is the session's choice, not the operation's: a read may have to wait until
    // the socket is writable.
    m_socket.async_wait(reading ? asio::socket_base::wait_read : asio::socket_base::wait_write,
                        [self = shared_from_this(), call = std::move(call),
                         handler = std::move(handler)](const error_code& error) mutable {
                            // A direct call is enough here, as the wait completes on the strand
                            // and outside the starting call.
                            if (error) return handler(error, 0);
                            self->drive(std::move(call), std::move(handler));
                        });
}

void ssl_stream::complete(Transfer_Handler handler, const error_code& error, std::size_t count) {
    asio::post(get_executor(),
               [self = shared_from_this(), handler = std::move(handler), error, count] { handler(error, count); });
}

} // namespace com::zentravox::http
