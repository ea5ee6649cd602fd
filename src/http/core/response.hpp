#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "http/core/io_result.hpp"

namespace com::zentravox::http {

inline constexpr int status_ok = 200;

/// The outcome of a request and the head of its reply.
struct ResponseBase {
    void set_error(RequestResponseError code, std::string message);
    void set_response(int code, std::string message);
    /// The values of a repeated name are joined by ", ".
    void add_header(std::string name, std::string_view value);

    RequestResponseError error = RequestResponseError::OK;
    std::string error_message;
    int status = 0;
    std::string status_message;
    std::map<std::string, std::string> headers; ///< The names are in lower case.
};

/// A reply with its whole body.
struct Response : ResponseBase {
    /// The size is only a peer's claim, so no more than a modest amount is reserved.
    void reserve_body_size(std::uint64_t size);
    void append_body(std::string_view data) { body += data; }

    std::string body;
};

} // namespace com::zentravox::http
