#include "http/core/http_protocol.hpp"

#include <functional>
#include <utility>

namespace com::zentravox::http {

using enum RequestResponseError;

HttpProtocol::HttpProtocol(std::string request_data, URL url, Options options, std::uint64_t streamed_length,
                           Request_Completion completion, std::shared_ptr<ExecutorInterface> executor,
                           std::weak_ptr<HttpConnectionPool> pool)
    : m_request_data(std::move(request_data)),
      m_url(std::move(url)),
      m_options(std::move(options)),
      m_executor(std::move(executor)),
      m_pool(std::move(pool)),
      m_completion(std::move(completion)),
      m_request_bytes_left(streamed_length) {}

void HttpProtocol::start(bool force_new) {
    const auto pool = m_pool.lock();
    if (!pool) return cancel();
    pool->getConnection(m_url.host, m_url.port, m_url.scheme == URL::Scheme::https, force_new, m_options,
                        std::bind_front(&HttpProtocol::on_connection_retrieved, shared_from_this()));
}

void HttpProtocol::cancel() {
    if (m_lease.cancel()) fail(CANCELED);
}

IO_Completion HttpProtocol::then(void (HttpProtocol::*step)()) {
    return [self = shared_from_this(), step](const IOResult& result) {
        if (self->check_result_error(result)) std::invoke(step, self);
    };
}

bool HttpProtocol::check_result_error(const IOResult& result) {
    const IOResult verdict = m_lease.judge(result);
    if (!verdict.ok() && !m_lease.canceled_while_waiting()) fail(verdict);
    return verdict.ok();
}

void HttpProtocol::fail(const IOResult& failure, Response reply) {
    report_failure(std::exchange(m_completion, {}), m_executor, failure, std::move(reply));
}

void HttpProtocol::on_connection_retrieved(const std::shared_ptr<HttpConnectionInfo>& info, const IOResult& result) {
    m_lease.accept(info);
    if (!check_result_error(result)) return;
    m_lease.connection()->async_connect(then(&HttpProtocol::on_connection_connected), m_options);
}

void HttpProtocol::on_connection_connected() {
    if (m_url.scheme != URL::Scheme::https || m_lease.connection()->is_encrypted()) return on_connection_handshook();
    if (m_options.uses_proxy()) return start_proxy_connect();
    start_handshake();
}

void HttpProtocol::start_proxy_connect() {
    m_proxy_connect = true;
    m_tunnel_request = compose_tunnel_request(m_url, m_options);
    write_head(m_tunnel_request);
}

void HttpProtocol::proxy_connect_finish() {
    m_proxy_connect = false;
    if (m_parser->response().status == status_ok) return start_handshake();
    m_lease.release();
    fail(PROXY_ERROR, std::move(m_parser->response()));
}

void HttpProtocol::start_handshake() {
    m_lease.connection()->async_handshake(then(&HttpProtocol::on_connection_handshook));
}

void HttpProtocol::on_connection_handshook() {
    write_head(m_request_data);
}

void HttpProtocol::write_head(std::string_view head) {
    m_lease.connection()->async_write(head,
                                      std::bind_front(&HttpProtocol::on_request_header_written, shared_from_this()));
}

void HttpProtocol::on_request_header_written(const IOResult& result) {
    // The server may have closed a connection while it lay in the pool.
    if (m_lease.retry_after(result)) return start(/*force_new=*/true);
    if (!check_result_error(result)) return;
    if (waits_for<Request_Stream_Completion>() && !m_proxy_connect) return hand_out_request_stream();
    finish_request();
}

void HttpProtocol::finish_request() {
    using enum Response_Parser::Answer_To;
    m_parser.emplace(m_proxy_connect ? tunnel_request : request,
                     waits_for<Streamed_Response_Completion>() ? &m_streamed_body : nullptr);

    // TLS has no half-close: a server that gets our close notification need not answer any more.
    const auto connection = m_lease.connection();
    if (m_options.keep_alive || m_proxy_connect || connection->is_encrypted()) return read_some_of_response();
    connection->async_shutdown(HttpConnection::ShutdownType::write, then(&HttpProtocol::read_some_of_response));
}

void HttpProtocol::read_some_of_response() {
    read_and_parse(then(&HttpProtocol::on_some_of_response_read));
}

void HttpProtocol::read_and_parse(IO_Completion completion) {
    auto parse = [self = shared_from_this(), completion = std::move(completion)](std::size_t count,
                                                                                 const IOResult& result) {
        const IOResult verdict = self->m_lease.judge(result);
        completion(verdict.ok() ? self->m_parser->parse({self->m_read_buffer.data(), count}) : verdict);
    };
    m_lease.connection()->async_read_some(m_read_buffer, std::move(parse));
}

void HttpProtocol::on_some_of_response_read() {
    const bool streamed = waits_for<Streamed_Response_Completion>();
    if (!(streamed ? m_parser->headers_complete() : m_parser->message_complete())) return read_some_of_response();
    if (m_proxy_connect) return proxy_connect_finish();
    if (streamed) return hand_out_streamed_response();
    finish_transaction();
}

void HttpProtocol::finish_transaction() {
    maybe_recycle_connection();
    std::get<Response_Completion>(std::exchange(m_completion, {}))(
        std::make_shared<Response>(std::move(m_parser->response())));
}

void HttpProtocol::maybe_recycle_connection() {
    const Keep_Alive keep_alive = m_options.keep_alive ? m_parser->get_keep_alive_params() : Keep_Alive{};
    m_lease.connection()->set_done(keep_alive.allowed, keep_alive.timeout, keep_alive.max);
    m_lease.release();
}

} // namespace com::zentravox::http
