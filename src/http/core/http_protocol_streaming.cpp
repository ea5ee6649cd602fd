// The steps of HttpProtocol that a RequestStream or a StreamedResponse drives.

#include <utility>

#include "http/core/http_protocol.hpp"

namespace com::zentravox::http {

using enum RequestResponseError;

void HttpProtocol::hand_out_request_stream() {
    const auto stream = std::make_shared<RequestStream>(shared_from_this(), m_executor);
    m_stream = stream;
    std::get<Request_Stream_Completion>(std::exchange(m_completion, {}))(stream, OK);
}

void HttpProtocol::write_to_request(std::string_view data, IO_Completion completion) {
    const IOResult verdict = judge_stream_step(data.size() <= m_request_bytes_left ? OK : INVALID_REQUEST);
    if (!verdict.ok()) return completion(verdict);
    m_request_bytes_left -= data.size();
    m_lease.connection()->async_write(
        data, [self = shared_from_this(), completion = std::move(completion)](const IOResult& result) {
            completion(self->judge_stream_step(result));
        });
}

void HttpProtocol::receive_response(Request_Completion completion) {
    m_completion = std::move(completion);
    const IOResult verdict = judge_stream_step(m_request_bytes_left == 0 ? OK : INVALID_REQUEST);
    if (!verdict.ok()) return fail(verdict);
    detach_stream(/*with_error=*/false);
    finish_request();
}

void HttpProtocol::hand_out_streamed_response() {
    const auto response =
        std::make_shared<StreamedResponse>(m_parser->response(), m_executor, /*detached_with_error=*/false);
    response->attach(shared_from_this());
    m_stream = response;
    m_streamed_response_ref = response;
    std::get<Streamed_Response_Completion>(std::exchange(m_completion, {}))(response);
}

void HttpProtocol::read_from_response_body(std::span<std::byte> buffer, Read_Completion completion) {
    m_streamed_body.begin_read(buffer);
    read_from_response_body_loop(OK, std::move(completion));
}

void HttpProtocol::read_from_response_body_loop(const IOResult& last_result, Read_Completion completion) {
    const IOResult verdict = judge_stream_step(last_result);
    if (!verdict.ok()) return completion(0, verdict);

    if (!m_parser->message_complete() && m_streamed_body.has_room()) {
        return read_and_parse([self = shared_from_this(), completion = std::move(completion)](const IOResult& result) {
            self->read_from_response_body_loop(result, completion);
        });
    }
    if (m_parser->message_complete() && !m_streamed_body.has_pending()) finish_streamed_response();
    completion(m_streamed_body.end_read(), OK);
}

void HttpProtocol::finish_streamed_response() {
    maybe_recycle_connection();
    // A chunked body may be followed by more headers.
    const auto response = m_streamed_response_ref.lock();
    const auto& headers = m_parser->response().headers;
    if (response && response->headers != headers) response->headers = headers;
    detach_stream(/*with_error=*/false);
}

IOResult HttpProtocol::judge_stream_step(const IOResult& result) {
    IOResult verdict = m_lease.judge(result);
    if (!verdict.ok()) detach_stream(/*with_error=*/true);
    return verdict;
}

void HttpProtocol::detach_stream(bool with_error) {
    if (const auto stream = m_stream.lock()) stream->detach(with_error);
}

} // namespace com::zentravox::http
