#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "http/native/client.hpp"
#include "http/native/http_reply.hpp"

namespace com::zentravox::native_http {

/// A queue of requests, of which one is in flight at a time. Any thread may use it.
///
/// Callbacks run on the I/O context in the order of submission, and may submit more. The constructors throw what
/// Client's does.
class Http_Client {
public:
    using Callback = std::function<void(const Http_Reply&)>;

    /// @param proxy           Used only if it has both a host and a port.
    /// @param time_limit      Seconds for each request; more than 65535 counts as that.
    /// @param max_reply_size  0 is no limit.
    Http_Client(const Globals& globals, boost::asio::io_context& io, const Proxy& proxy, std::uint32_t time_limit,
                std::uint64_t max_reply_size = 0);
    Http_Client(const Globals& globals, boost::asio::io_context& io, std::uint32_t time_limit);
    Http_Client(boost::asio::io_context& io, const Proxy& proxy, std::uint32_t time_limit);
    Http_Client(boost::asio::io_context& io, std::uint32_t time_limit);
    Http_Client(Http_Client&&) = default;
    Http_Client& operator=(Http_Client&&) = default;

    /// Each is false, and never calls back, for a URL that is not valid, an empty callback, or after finalize().
    /// Of headers with one name the first is sent.
    bool get(const std::string& url, const Header_Pairs& headers, Callback callback);
    bool post(const std::string& url, const Header_Pairs& headers, std::string body, std::string content_type,
              Callback callback);
    bool put(const std::string& url, const Header_Pairs& headers, std::string body, std::string content_type,
             Callback callback);

    /// Drops the queued requests without a callback, and cancels the one in flight, which is still reported.
    void cancel_all_requests();
    /// Cancels everything for good, and reports nothing more.
    void finalize();

private:
    class Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace com::zentravox::native_http
