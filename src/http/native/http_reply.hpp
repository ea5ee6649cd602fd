#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "http/native/client.hpp"

namespace com::zentravox::native_http {

using Header_Pairs = std::vector<std::pair<std::string, std::string>>;

/// A finished request.
class Http_Reply {
public:
    Http_Reply(Error error, Response response) : m_error(std::move(error)), m_response(std::move(response)) {}

    /// Whether a whole reply came, whatever its status.
    bool request_handled() const { return m_error.code == Condition::no_error; }
    std::string get_request_error() const { return m_error.to_string(); }

    std::uint32_t get_http_status() const { return m_response.status; }
    const std::string& get_http_status_message() const { return m_response.status_message; }
    const std::string& get_body() const { return m_response.body; }

    /// The value under this lower-case name, or an empty one.
    std::string get_response_header(const std::string& name) const;

    /// The headers whose whole name matches an ECMAScript pattern, ordered by name.
    /// @throws std::runtime_error for a bad pattern.
    Header_Pairs get_header_from_regex(const std::string& pattern) const;

private:
    Error m_error;
    Response m_response;
};

} // namespace com::zentravox::native_http
