#include "http/core/io_result.hpp"

#include <array>

namespace com::zentravox::http {

std::string RequestResponseError_to_string(RequestResponseError error) {
    static constexpr std::array names{
        "OK",          "UNKNOWN_ERROR",   "RESOLVE_ERROR", "CONNECT_ERROR",      "CONNECT_TIMEOUT", "IO_ERROR",
        "SSL_ERROR",   "TIMEOUT",         "CANCELED",      "RESPONSE_TOO_LARGE", "PROTOCOL_ERROR",  "PROXY_ERROR",
        "STATE_ERROR", "INVALID_REQUEST", "INVALID_URL",
    };
    static_assert(names.size() == static_cast<std::size_t>(RequestResponseError::INVALID_URL) + 1);

    const auto index = static_cast<std::uint32_t>(error);
    if (index < names.size()) return names[index];
    return "unknown error " + std::to_string(static_cast<std::int32_t>(error));
}

} // namespace com::zentravox::http
