#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http/native/error.hpp"
#include "http/url/url.hpp"

namespace boost::asio {
class io_context;
}

// The seam between the library and whatever carries its requests. The members of Globals and Client, and their Impl
// classes, are defined by the transport that the product links.
namespace com::zentravox::native_http {

using Headers = std::map<std::string, std::string>;

/// Host and port.
using Proxy = std::pair<std::string, std::uint16_t>;

struct Options {
    Headers headers{};
    std::string user_agent{}; ///< Empty leaves it to the transport.
    bool keep_alive = false;
    std::optional<Proxy> proxy{};
    std::uint16_t max_request_time = 60; ///< Seconds.
    std::uint64_t max_reply_size = 0;    ///< 0 is no limit.
};

struct Response {
    std::uint32_t status = 0;
    std::string status_message;
    Headers headers; ///< The names are in lower case.
    std::string body;
};

/// Called exactly once, on the I/O context, and never inside a call of Client or Transaction.
/// The response may be null; it is valid during the call, and may be moved from.
using Completion = std::function<void(Error, Response*)>;

/// What a transport keeps for the whole process. Copies share it.
struct Globals {
    class Impl;

    Globals();
    explicit Globals(std::shared_ptr<Impl> state) : impl(std::move(state)) {}

    std::shared_ptr<Impl> impl;
};

/// A handle on a running request. Dropping it does not cancel the request.
class Transaction {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void cancel() = 0;
    };

    Transaction() = default;
    explicit Transaction(std::shared_ptr<Impl> impl) : m_impl(std::move(impl)) {}

    /// The request still completes, as cancelled. Does nothing if it has ended.
    void cancel() const {
        if (m_impl) m_impl->cancel();
    }

private:
    std::shared_ptr<Impl> m_impl;
};

/// Starts single requests.
class Client {
public:
    /// @throws boost::system::system_error if the transport cannot be set up.
    Client(const Globals& globals, boost::asio::io_context& io);
    ~Client();

    Transaction get(const http::URL& url, const Options& options, Completion completion);
    Transaction post(const http::URL& url, const Options& options, const std::string& content_type,
                     std::string_view body, Completion completion);
    Transaction put(const http::URL& url, const Options& options, const std::string& content_type,
                    std::string_view body, Completion completion);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace com::zentravox::native_http
