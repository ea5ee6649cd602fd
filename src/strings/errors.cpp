#include "strings/errors.hpp"

#include <array>
#include <cstddef>

namespace com::zentravox::strings {
namespace {

template <class Condition>
struct Row {
    const char* message;
    Condition condition;
};

/// The rows of a category, indexed by code. The first stands for every code outside the table.
constexpr auto number_errors = std::to_array<Row<Number_Error_Condition>>({
    {"Unknown error", Number_Error_Condition::unknown},
    {"INVALID_STRING", Number_Error_Condition::bad_input},
    {"INTEGER_OVERFLOW", Number_Error_Condition::bad_input},
    {"INTEGER_UNDERFLOW", Number_Error_Condition::bad_input},
    {"UNSUPPORTED_RADIX", Number_Error_Condition::wrong_use},
});

constexpr auto utf8_errors = std::to_array<Row<Utf8_Error_Condition>>({
    {"Unknown error", Utf8_Error_Condition::unknown},
    {"INVALID_UTF8_STRING", Utf8_Error_Condition::bad_input},
    {"INVALID_WIDE_STRING", Utf8_Error_Condition::bad_input},
    {"INVALID_LOCAL_STRING", Utf8_Error_Condition::bad_input},
    {"INVALID_UNICODE_CODEPOINT", Utf8_Error_Condition::bad_input},
    {"INVALID_UTF16_STRING", Utf8_Error_Condition::bad_input},
    {"INVALID_ICONV_DESCR", Utf8_Error_Condition::wrong_use},
    {"BUFFER_TOO_SMALL", Utf8_Error_Condition::wrong_use},
    {"UNREACHABLE_CODE_REACHED", Utf8_Error_Condition::wrong_use},
});

constexpr auto dns_errors = std::to_array<Row<Dns_Error_Condition>>({
    {"Unknown error", Dns_Error_Condition::unknown},
    {"PUNY_ENCODE_ERROR", Dns_Error_Condition::encoding},
    {"PUNY_DECODE_ERROR", Dns_Error_Condition::decoding},
});

template <const auto& rows>
class Table_Category : public std::error_category {
public:
    std::string message(int code) const override { return row(code).message; }
    std::error_condition default_error_condition(int code) const noexcept override { return row(code).condition; }

private:
    static const auto& row(int code) {
        const auto index = static_cast<std::size_t>(code);
        return rows[index < rows.size() ? index : 0];
    }
};

class number_error_category_t final : public Table_Category<number_errors> {
public:
    const char* name() const noexcept override { return "com::zentravox::strings::number"; }
};

class utf8_error_category_t final : public Table_Category<utf8_errors> {
public:
    const char* name() const noexcept override { return "com::zentravox::strings::utf8"; }
};

class dns_error_category_t final : public Table_Category<dns_errors> {
public:
    const char* name() const noexcept override { return "com::zentravox::strings::dns"; }
};

} // namespace

const std::error_category& number_error_catagory() {
    static const number_error_category_t category;
    return category;
}

const std::error_category& utf8_error_catagory() {
    static const utf8_error_category_t category;
    return category;
}

const std::error_category& dns_error_catagory() {
    static const dns_error_category_t category;
    return category;
}

std::error_code make_error_code(Number_Error error) {
    return {static_cast<int>(error), number_error_catagory()};
}

std::error_code make_error_code(Utf8_Error error) {
    return {static_cast<int>(error), utf8_error_catagory()};
}

std::error_code make_error_code(Dns_Error error) {
    return {static_cast<int>(error), dns_error_catagory()};
}

std::error_condition make_error_condition(Number_Error_Condition condition) {
    return {static_cast<int>(condition), number_error_catagory()};
}

std::error_condition make_error_condition(Utf8_Error_Condition condition) {
    return {static_cast<int>(condition), utf8_error_catagory()};
}

std::error_condition make_error_condition(Dns_Error_Condition condition) {
    return {static_cast<int>(condition), dns_error_catagory()};
}

} // namespace com::zentravox::strings
