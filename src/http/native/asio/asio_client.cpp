// The transport that carries requests through our own HTTP client.

#include <boost/system/system_error.hpp>
#include <tuple>

#include "http/core/http_client.hpp"
#include "http/native/asio/voxhttp_error.hpp"
#include "http/native/client.hpp"
#include "http/transport/connection_factory.hpp"

namespace com::zentravox::native_http {
namespace {

class Running_Request final : public Transaction::Impl {
public:
    explicit Running_Request(http::RequestInAction request) : m_request(std::move(request)) {}

    void cancel() override { m_request.cancelRequest(); }

private:
    const http::RequestInAction m_request;
};

Transaction transaction_of(http::RequestInAction request) {
    return Transaction(std::make_shared<Running_Request>(std::move(request)));
}

std::unique_ptr<http::HttpConnectionFactory> make_connection_factory(boost::asio::io_context& io) {
    boost::system::error_code error;
    auto factory = std::make_unique<http::BoostHttpConnectionFactory>(io, error);
    if (error) throw boost::system::system_error(error, "Error creating HTTP connection factory");
    return factory;
}

http::Request translate_request(const http::URL& url, const Options& options) {
    http::Request request(url);
    request.headers = options.headers;
    return request;
}

http::Options translate_options(const Options& options) {
    http::Options translated{.max_reply_size = options.max_reply_size,
                             .max_request_time_seconds = options.max_request_time,
                             .keep_alive = options.keep_alive};
    if (!options.user_agent.empty()) translated.user_agent = options.user_agent;
    if (options.proxy) std::tie(translated.proxy_host, translated.proxy_port) = *options.proxy;
    return translated;
}

Response translate_response(http::Response& reply) {
    return {.status = static_cast<std::uint32_t>(reply.status),
            .status_message = std::move(reply.status_message),
            .headers = std::move(reply.headers),
            .body = std::move(reply.body)};
}

http::Response_Completion wrap_completion(Completion completion) {
    return [completion = std::move(completion)](const std::shared_ptr<http::Response>& reply) {
        Response response = translate_response(*reply);
        completion({{static_cast<int>(reply->error), voxhttp_error_category()}, reply->error_message}, &response);
    };
}

} // namespace

Globals::Globals() = default;

class Client::Impl : public http::HttpClient {
public:
    using HttpClient::HttpClient;
};

Client::Client(const Globals&, boost::asio::io_context& io)
    : m_impl(std::make_unique<Impl>(make_connection_factory(io))) {}

Client::~Client() = default;

Transaction Client::get(const http::URL& url, const Options& options, Completion completion) {
    return transaction_of(m_impl->get(translate_request(url, options), translate_options(options),
                                      wrap_completion(std::move(completion))));
}

Transaction Client::post(const http::URL& url, const Options& options, const std::string& content_type,
                         std::string_view body, Completion completion) {
    return transaction_of(m_impl->post(translate_request(url, options), translate_options(options), body, content_type,
                                       wrap_completion(std::move(completion))));
}

Transaction Client::put(const http::URL& url, const Options& options, const std::string& content_type,
                        std::string_view body, Completion completion) {
    return transaction_of(m_impl->put(translate_request(url, options), translate_options(options), body, content_type,
                                      wrap_completion(std::move(completion))));
}

} // namespace com::zentravox::native_http
