#include "strings/number.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace com::zentravox::strings {
namespace {

bool is_digit(char character) {
    return character >= '0' && character <= '9';
}

StringRef without_leading_zeros(StringRef digits) {
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
}

template <std::integral T>
std::error_code read_hexadecimal(StringRef text, T& value) {
    std::make_unsigned_t<T> bits = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, bits, 16);
    if (error != std::errc() || stop != end) return Number_Error::INVALID_STRING;
    value = static_cast<T>(bits);
    return {};
}

template <std::integral T>
std::error_code read_decimal(StringRef text, T& value) {
    const bool negative = std::is_signed_v<T> && text.starts_with('-');
    if (negative) text.remove_prefix(1);
    if (text.empty()) return Number_Error::INVALID_STRING;
    text = without_leading_zeros(text);

    const auto out_of_range = negative ? Number_Error::INTEGER_UNDERFLOW : Number_Error::INTEGER_OVERFLOW;
    const std::uint64_t limit = std::uint64_t{std::numeric_limits<T>::max()} + (negative ? 1 : 0);
    constexpr std::size_t digits_that_always_fit = std::numeric_limits<T>::digits10;

    std::uint64_t magnitude = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where no further digit can fit, the range is blamed without a look at the character.
        if (i == digits_that_always_fit && magnitude > limit / 10) return out_of_range;
        if (!is_digit(text[i])) return Number_Error::INVALID_STRING;
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (magnitude > (limit - digit) / 10) return out_of_range;
        magnitude = magnitude * 10 + digit;
    }
    value = static_cast<T>(negative ? 0 - magnitude : magnitude);
    return {};
}

template <std::integral T>
std::error_code read(StringRef text, int radix, T& value) {
    if (text.empty()) return Number_Error::INVALID_STRING;
    if (radix == 16) return read_hexadecimal(text, value);
    if (radix == 10) return read_decimal(text, value);
    return Number_Error::UNSUPPORTED_RADIX;
}

template <std::floating_point T>
std::error_code read(StringRef text, int radix, T& value) {
    if (radix != 10) return Number_Error::UNSUPPORTED_RADIX;
    if (text.starts_with('+') && !text.starts_with("+-")) text.remove_prefix(1);
    // Read wide, so that a number beyond single precision rounds to zero or infinity.
    double wide = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (result.ec != std::errc()) return Number_Error::INVALID_STRING;
    value = static_cast<float>(wide);
    return {};
}

} // namespace

std::string Number::digits(std::uint64_t value, int radix) {
    std::array<char, std::numeric_limits<std::uint64_t>::digits> buffer{};
    return {buffer.data(), std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, radix).ptr};
}

std::string Number::toFixed(double value, int decimals) {
    constexpr std::size_t sign_digits_and_point = std::numeric_limits<double>::max_exponent10 + 3;
    std::string text(sign_digits_and_point + static_cast<std::size_t>(decimals), '\0');
    return {text.data(),
            std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals).ptr};
}

template <class T>
T Number::fromString(StringRef text, std::error_code& error, int radix) {
    T value = 0;
    if (const auto failure = read(text, radix, value)) error = failure;
    return value;
}

template signed char Number::fromString(StringRef, std::error_code&, int);
template short Number::fromString(StringRef, std::error_code&, int);
template int Number::fromString(StringRef, std::error_code&, int);
template long Number::fromString(StringRef, std::error_code&, int);
template long long Number::fromString(StringRef, std::error_code&, int);
template unsigned char Number::fromString(StringRef, std::error_code&, int);
template unsigned short Number::fromString(StringRef, std::error_code&, int);
template unsigned Number::fromString(StringRef, std::error_code&, int);
template unsigned long Number::fromString(StringRef, std::error_code&, int);
template unsigned long long Number::fromString(StringRef, std::error_code&, int);
template float Number::fromString(StringRef, std::error_code&, int);
template double Number::fromString(StringRef, std::error_code&, int);

std::int8_t Number::int8FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::int8_t>(text, error, radix);
}

std::int16_t Number::int16FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::int16_t>(text, error, radix);
}

std::int32_t Number::int32FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::int32_t>(text, error, radix);
}

std::int64_t Number::int64FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::int64_t>(text, error, radix);
}

std::uint8_t Number::uint8FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::uint8_t>(text, error, radix);
}

std::uint16_t Number::uint16FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::uint16_t>(text, error, radix);
}

std::uint32_t Number::uint32FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::uint32_t>(text, error, radix);
}

std::uint64_t Number::uint64FromString(StringRef text, std::error_code& error, int radix) {
    return fromString<std::uint64_t>(text, error, radix);
}

float Number::floatFromString(StringRef text, std::error_code& error, int radix) {
    return fromString<float>(text, error, radix);
}

double Number::doubleFromString(StringRef text, std::error_code& error, int radix) {
    return fromString<double>(text, error, radix);
}

} // namespace com::zentravox::strings
