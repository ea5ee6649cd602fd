#include "strings/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <tuple>

#include "python_table.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::strings {
namespace {

/// The value in decimal, or the name of the error.
template <class T>
std::string outcome(StringRef text, int radix = 10) {
    std::error_code error;
    const T value = Number::fromString<T>(text, error, radix);
    if (!error) return Number::toString(value);
    EXPECT_EQ(value, 0) << text;
    return error.message();
}

template <class T>
void compare_integers_with_python() {
    constexpr auto script = R"(
for n in {sign * base**power + step for sign in (1, -1) for base in (2, 10) for power in range(66) for step in (-1, 0, 1)}:
    if low <= n <= high: print(n, n, format(n & (high - low), "x"), format(n & (high - low), "o"))
    else: print(n, "INTEGER_OVERFLOW" if n > 0 else "INTEGER_UNDERFLOW" if low else "INVALID_STRING")
)";
    using Limits = std::numeric_limits<T>;
    for (const auto& row : test::python_table(concat("low, high = ", Limits::min(), ", ", Limits::max(), script))) {
        EXPECT_EQ(outcome<T>(row[0]), row[1]);
        const auto value = Number::parse<T>(row[0]);
        if (!value) continue;
        EXPECT_EQ(Number::toString(*value, 16), row.at(2));
        EXPECT_EQ(Number::toString(*value, 8), row.at(3));
        EXPECT_EQ(outcome<T>(row[2], 16), row[0]);
    }
}

TEST(Number, IntegersOfEveryWidthAgreeWithPython) {
    compare_integers_with_python<std::int8_t>();
    compare_integers_with_python<std::uint8_t>();
    compare_integers_with_python<std::int16_t>();
    compare_integers_with_python<std::uint16_t>();
    compare_integers_with_python<std::int32_t>();
    compare_integers_with_python<std::uint32_t>();
    compare_integers_with_python<std::int64_t>();
    compare_integers_with_python<std::uint64_t>();
}

TEST(Number, RealsAgreeWithPythonInSinglePrecision) {
    const auto rows = test::python_table(R"(
import struct
for text in "0 -0.0 .5 5. +2 0.1 -18 0.00005 0.99995 16777217 1E3 -1.25e-2 3.4e38 1e-45 1e-60 -INF Infinity".split():
    single = struct.pack("f", float(text))
    print(text, *struct.unpack("I", single), "%.4f" % struct.unpack("f", single))
)");
    for (const auto& row : rows) {
        std::error_code error;
        const float value = Number::floatFromString(row[0], error);
        EXPECT_EQ(std::to_string(std::bit_cast<std::uint32_t>(value)), row[1]) << row[0];
        EXPECT_EQ(Number::doubleFromString(row[0], error), static_cast<double>(value));
        EXPECT_EQ(Number::toString(value), row[2]);
        EXPECT_FALSE(error) << row[0];
    }
}

TEST(Number, AnIntegerIsNothingButDigits) {
    const std::tuple<StringRef, int, StringRef> cases[] = {
        {"", 10, "INVALID_STRING"},
        {"-", 10, "INVALID_STRING"},
        {"+5", 10, "INVALID_STRING"},
        {" 5", 10, "INVALID_STRING"},
        {"12a", 10, "INVALID_STRING"},
        {"-000", 10, "0"},
        {"0002147483647", 10, "2147483647"},
        {"2147483647x", 10, "INVALID_STRING"},
        {"214748365x", 10, "INTEGER_OVERFLOW"},
        {"21474836470x", 10, "INTEGER_OVERFLOW"},
        {"00FFFFffff", 16, "-1"},
        {"100000000", 16, "INVALID_STRING"},
        {"0x1", 16, "INVALID_STRING"},
        {"-1", 16, "INVALID_STRING"},
        {"7", 8, "UNSUPPORTED_RADIX"},
        {"", 8, "INVALID_STRING"},
    };
    for (const auto& [text, radix, expected] : cases) EXPECT_EQ(outcome<int>(text, radix), expected) << text;
}

TEST(Number, ARealMayHaveTrailingText) {
    EXPECT_EQ(outcome<float>("1.5abc"), "1.5000");
    EXPECT_EQ(outcome<float>("2e"), "2.0000");
    EXPECT_TRUE(std::isnan(Number::parse<float>("NaN(x)").value()));
    for (const StringRef text : {"", "abc", ".", "+-1", "++1", " 1"}) EXPECT_EQ(outcome<float>(text), "INVALID_STRING");
    EXPECT_EQ(outcome<double>("1", 16), "UNSUPPORTED_RADIX");
}

TEST(Number, TheLongestRealFits) {
    EXPECT_EQ(Number::toString(std::numeric_limits<double>::lowest()).size(), 315u);
}

TEST(Number, ErrorsTellWhoseFaultTheyAre) {
    EXPECT_EQ(std::error_code(Number_Error::INTEGER_UNDERFLOW), Number_Error_Condition::bad_input);
    EXPECT_EQ(std::error_code(Number_Error::UNSUPPORTED_RADIX), Number_Error_Condition::wrong_use);
    EXPECT_NE(std::error_code(Utf8_Error::INVALID_UTF8_STRING), Number_Error_Condition::bad_input);
    EXPECT_EQ(number_error_catagory().message(-1), "Unknown error");
}

} // namespace
} // namespace com::zentravox::strings
