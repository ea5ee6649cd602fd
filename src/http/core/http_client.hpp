#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "http/core/connection_pool.hpp"
#include "http/core/streams.hpp"

namespace com::zentravox::http {

/// A means to cancel a request, which does not keep it alive.
class RequestInAction {
public:
    RequestInAction() = default;
    explicit RequestInAction(std::weak_ptr<HttpProtocol> protocol) : m_protocol(std::move(protocol)) {}

    /// Does nothing once the request has ended.
    void cancelRequest() const;

private:
    std::weak_ptr<HttpProtocol> m_protocol;
};

/// An HTTP/1.1 client with a pool of connections.
///
/// Any thread may start requests. Each reports to its completion exactly once, on the transport's executor.
class HttpClient {
public:
    explicit HttpClient(std::unique_ptr<HttpConnectionFactory> factory);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    /// Shuts the transport down, which may wait for a while. Requests that still run then fail.
    ~HttpClient();

    RequestInAction get(const Request& request, const Options& options, Response_Completion completion);
    RequestInAction get(const Request& request, const Options& options, StreamResponseTag,
                        Streamed_Response_Completion completion);

    RequestInAction post(const Request& request, const Options& options, Body_View body, std::string_view content_type,
                         Response_Completion completion);
    RequestInAction post(const Request& request, const Options& options, Body_View body, std::string_view content_type,
                         StreamResponseTag, Streamed_Response_Completion completion);
    RequestInAction post(const Request& request, const Options& options, std::uint64_t body_length,
                         std::string_view content_type, StreamRequestTag, Request_Stream_Completion completion);

    RequestInAction put(const Request& request, const Options& options, Body_View body, std::string_view content_type,
                        Response_Completion completion);

private:
    struct Content {
        std::string_view type{};
        std::string_view body{};
        std::uint64_t streamed_length = 0;
    };

    RequestInAction send(std::string_view method, const Request& request, const Options& options,
                         const Content& content, Request_Completion completion);

    const std::shared_ptr<HttpConnectionPool> m_pool;
    const std::shared_ptr<ExecutorInterface> m_executor;
};

} // namespace com::zentravox::http
