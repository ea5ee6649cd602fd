#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

#include "strings/errors.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox::strings {

/// Numbers as text and back, whatever the locale.
class Number {
public:
    /// Octal for radix 8, lower-case hexadecimal for 16 (both as the bit pattern of the type), else decimal.
    template <std::integral T>
    static std::string toString(T value, int radix = 10) {
        if (radix != 8 && radix != 16) return std::to_string(value);
        return digits(static_cast<std::make_unsigned_t<T>>(value), radix);
    }

    /// Fixed notation with four decimals.
    static std::string toString(double value) { return toFixed(value, 4); }
    static std::string toFixed(double value, int decimals);

    /// Reads a number. On failure the result is 0 and `error` is set; success leaves `error` alone.
    ///
    /// An integer is nothing but digits in radix 10 or 16, with a minus in front of a negative decimal; hexadecimal
    /// digits give the bit pattern of a signed type. A real number may have a plus sign and trailing text, and has
    /// single precision even as a double.
    template <class T>
    static T fromString(StringRef text, std::error_code& error, int radix = 10);

    /// The same, for callers that do not care why a text is no number.
    template <class T>
    static std::optional<T> parse(StringRef text, int radix = 10) {
        std::error_code error;
        const T value = fromString<T>(text, error, radix);
        return error ? std::nullopt : std::optional(value);
    }

    static std::int8_t int8FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::int16_t int16FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::int32_t int32FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::int64_t int64FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::uint8_t uint8FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::uint16_t uint16FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::uint32_t uint32FromString(StringRef text, std::error_code& error, int radix = 10);
    static std::uint64_t uint64FromString(StringRef text, std::error_code& error, int radix = 10);
    static float floatFromString(StringRef text, std::error_code& error, int radix = 10);
    static double doubleFromString(StringRef text, std::error_code& error, int radix = 10);

private:
    static std::string digits(std::uint64_t value, int radix);
};

} // namespace com::zentravox::strings
