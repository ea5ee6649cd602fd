#pragma once

#include <string>
#include <system_error>
#include <type_traits>

namespace com::zentravox::native_http {

/// The outcomes that every transport tells apart. Its own codes compare equal to these.
enum class Condition { no_error, canceled, ssl_error };

const std::error_category& native_http_error_category();
std::error_condition make_error_condition(Condition condition);

/// How a request ended, in a category of the transport that carried it.
struct Error {
    /// The text of the code, followed by the message if there is one.
    std::string to_string() const;

    std::error_code code{0, native_http_error_category()};
    std::string message{};
};

} // namespace com::zentravox::native_http

template <>
struct std::is_error_condition_enum<com::zentravox::native_http::Condition> : std::true_type {};
