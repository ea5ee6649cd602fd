#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace com::zentravox::http {

/// How a request, or one step of it, ended.
enum class RequestResponseError : std::int32_t {
    OK,
    UNKNOWN_ERROR,
    RESOLVE_ERROR,
    CONNECT_ERROR,
    CONNECT_TIMEOUT,
    IO_ERROR,
    SSL_ERROR,
    TIMEOUT,
    CANCELED,
    RESPONSE_TOO_LARGE,
    PROTOCOL_ERROR,  ///< The reply cannot be parsed.
    PROXY_ERROR,     ///< The proxy refused the tunnel.
    STATE_ERROR,     ///< The stream has ended, or the transport has shut down.
    INVALID_REQUEST, ///< A streamed body is longer or shorter than announced.
    INVALID_URL,
};

std::string RequestResponseError_to_string(RequestResponseError error);

/// The result of one asynchronous step.
struct IOResult {
    IOResult(RequestResponseError code = RequestResponseError::OK, std::string text = {})
        : error(code), message(std::move(text)) {}

    bool ok() const { return error == RequestResponseError::OK; }
    bool operator==(const IOResult&) const = default;

    RequestResponseError error;
    std::string message; ///< Empty unless the failing step has more to say.
};

using IO_Completion = std::function<void(const IOResult&)>;
using Read_Completion = std::function<void(std::size_t count, const IOResult&)>;

} // namespace com::zentravox::http
