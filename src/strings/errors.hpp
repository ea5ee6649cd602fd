#pragma once

#include <string>
#include <system_error>
#include <type_traits>

namespace com::zentravox::strings {

enum class Number_Error { INVALID_STRING = 1, INTEGER_OVERFLOW, INTEGER_UNDERFLOW, UNSUPPORTED_RADIX };

enum class Utf8_Error {
    INVALID_UTF8_STRING = 1,
    INVALID_WIDE_STRING,
    INVALID_LOCAL_STRING,
    INVALID_UNICODE_CODEPOINT,
    INVALID_UTF16_STRING,
    INVALID_ICONV_DESCR,
    BUFFER_TOO_SMALL,
    UNREACHABLE_CODE_REACHED,
};

/// Of the Punycode form of a host name's labels.
enum class Dns_Error { PUNY_ENCODE_ERROR = 1, PUNY_DECODE_ERROR };

/// Whose fault an error is: `error == Number_Error_Condition::bad_input`.
enum class Number_Error_Condition { unknown = 1, bad_input, wrong_use };
enum class Utf8_Error_Condition { unknown = 1, bad_input, wrong_use };
enum class Dns_Error_Condition { unknown = 1, encoding, decoding };

const std::error_category& number_error_catagory();
const std::error_category& utf8_error_catagory();
const std::error_category& dns_error_catagory();

std::error_code make_error_code(Number_Error error);
std::error_code make_error_code(Utf8_Error error);
std::error_code make_error_code(Dns_Error error);
std::error_condition make_error_condition(Number_Error_Condition condition);
std::error_condition make_error_condition(Utf8_Error_Condition condition);
std::error_condition make_error_condition(Dns_Error_Condition condition);

} // namespace com::zentravox::strings

template <>
struct std::is_error_code_enum<com::zentravox::strings::Number_Error> : std::true_type {};
template <>
struct std::is_error_code_enum<com::zentravox::strings::Utf8_Error> : std::true_type {};
template <>
struct std::is_error_code_enum<com::zentravox::strings::Dns_Error> : std::true_type {};
template <>
struct std::is_error_condition_enum<com::zentravox::strings::Number_Error_Condition> : std::true_type {};
template <>
struct std::is_error_condition_enum<com::zentravox::strings::Utf8_Error_Condition> : std::true_type {};
template <>
struct std::is_error_condition_enum<com::zentravox::strings::Dns_Error_Condition> : std::true_type {};
