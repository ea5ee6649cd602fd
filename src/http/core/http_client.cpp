#include "http/core/http_client.hpp"

#include <variant>

#include "http/core/http_protocol.hpp"

namespace com::zentravox::http {

void RequestInAction::cancelRequest() const {
    if (const auto protocol = m_protocol.lock()) protocol->cancel();
}

HttpClient::HttpClient(std::unique_ptr<HttpConnectionFactory> factory)
    : m_pool(std::make_shared<HttpConnectionPool>(std::move(factory))),
      m_executor(m_pool->get_factory()->get_executor_interface()) {}

HttpClient::~HttpClient() {
    m_pool->shutdown();
}

RequestInAction HttpClient::get(const Request& request, const Options& options, Response_Completion completion) {
    return send("GET", request, options, {}, std::move(completion));
}

RequestInAction HttpClient::get(const Request& request, const Options& options, StreamResponseTag,
                                Streamed_Response_Completion completion) {
    return send("GET", request, options, {}, std::move(completion));
}

RequestInAction HttpClient::post(const Request& request, const Options& options, Body_View body,
                                 std::string_view content_type, Response_Completion completion) {
    return send("POST", request, options, {.type = content_type, .body = body.bytes}, std::move(completion));
}

RequestInAction HttpClient::post(const Request& request, const Options& options, Body_View body,
                                 std::string_view content_type, StreamResponseTag,
                                 Streamed_Response_Completion completion) {
    return send("POST", request, options, {.type = content_type, .body = body.bytes}, std::move(completion));
}

RequestInAction HttpClient::post(const Request& request, const Options& options, std::uint64_t body_length,
                                 std::string_view content_type, StreamRequestTag,
                                 Request_Stream_Completion completion) {
    return send("POST", request, options, {.type = content_type, .streamed_length = body_length},
                std::move(completion));
}

RequestInAction HttpClient::put(const Request& request, const Options& options, Body_View body,
                                std::string_view content_type, Response_Completion completion) {
    return send("PUT", request, options, {.type = content_type, .body = body.bytes}, std::move(completion));
}

RequestInAction HttpClient::send(std::string_view method, const Request& request, const Options& options,
                                 const Content& content, Request_Completion completion) {
    std::visit([this](auto& callback) { callback = m_executor->transform_completion(std::move(callback)); },
               completion);
    if (!request.url.valid) {
        report_failure(completion, m_executor, RequestResponseError::INVALID_URL);
        return {};
    }

    std::string data =
        compose_request_head(method, request, options, content.type, content.body.size() + content.streamed_length);
    data += content.body;
    const auto protocol = std::make_shared<HttpProtocol>(std::move(data), request.url, options, content.streamed_length,
                                                         std::move(completion), m_executor, m_pool);
    protocol->start(/*force_new=*/false);
    return RequestInAction(protocol);
}

} // namespace com::zentravox::http
