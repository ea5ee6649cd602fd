#include "http/core/streams.hpp"

#include <utility>

#include "http/core/http_protocol.hpp"

namespace com::zentravox::http {

using enum RequestResponseError;

void report_failure(const Request_Completion& completion, const std::shared_ptr<ExecutorInterface>& executor,
                    const IOResult& failure, Response reply) {
    reply.set_error(failure.error, failure.message);
    if (const auto* buffered = std::get_if<Response_Completion>(&completion)) {
        (*buffered)(std::make_shared<Response>(std::move(reply)));
    } else if (const auto* streamed = std::get_if<Streamed_Response_Completion>(&completion)) {
        (*streamed)(std::make_shared<StreamedResponse>(std::move(reply), executor, /*detached_with_error=*/true));
    } else {
        std::get<Request_Stream_Completion>(completion)(nullptr, failure);
    }
}

Stream_Handle::Stream_Handle(std::shared_ptr<ExecutorInterface> executor, bool detached_with_error)
    : m_executor(std::move(executor)), m_detached_with_error(detached_with_error) {}

Stream_Handle::~Stream_Handle() {
    if (m_protocol) m_protocol->cancel();
}

void Stream_Handle::attach(std::shared_ptr<HttpProtocol> protocol) {
    m_protocol = std::move(protocol);
}

void Stream_Handle::detach(bool with_error) {
    m_protocol.reset();
    m_detached_with_error = with_error;
}

// The operations call the engine through a pointer of their own, because it may detach the handle meanwhile.

RequestStream::RequestStream(std::shared_ptr<HttpProtocol> protocol, std::shared_ptr<ExecutorInterface> executor)
    : Stream_Handle(std::move(executor), /*detached_with_error=*/false) {
    attach(std::move(protocol));
}

void RequestStream::write(Body_View data, IO_Completion completion) {
    completion = m_executor->transform_completion(std::move(completion));
    if (const auto protocol = m_protocol) return protocol->write_to_request(data.bytes, std::move(completion));
    completion(refusal());
}

void RequestStream::receive_response(Response_Completion completion) {
    receive(m_executor->transform_completion(std::move(completion)));
}

void RequestStream::receive_streamed_response(Streamed_Response_Completion completion) {
    receive(m_executor->transform_completion(std::move(completion)));
}

void RequestStream::receive(Request_Completion completion) {
    if (const auto protocol = m_protocol) return protocol->receive_response(std::move(completion));
    report_failure(completion, m_executor, refusal());
}

IOResult RequestStream::refusal() const {
    return m_detached_with_error ? CANCELED : STATE_ERROR;
}

StreamedResponse::StreamedResponse(ResponseBase head, std::shared_ptr<ExecutorInterface> executor,
                                   bool detached_with_error)
    : ResponseBase(std::move(head)), Stream_Handle(std::move(executor), detached_with_error) {}

void StreamedResponse::read_from_body(std::span<std::byte> buffer, Read_Completion completion) {
    completion = m_executor->transform_completion(std::move(completion));
    if (const auto protocol = m_protocol) return protocol->read_from_response_body(buffer, std::move(completion));
    completion(0, m_detached_with_error ? CANCELED : OK);
}

void StreamedResponse::read_from_body(std::span<char> buffer, Read_Completion completion) {
    read_from_body(std::as_writable_bytes(buffer), std::move(completion));
}

void StreamedResponse::read_from_body(std::span<unsigned char> buffer, Read_Completion completion) {
    read_from_body(std::as_writable_bytes(buffer), std::move(completion));
}

} // namespace com::zentravox::http
