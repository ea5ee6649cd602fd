#include "strings/utf8.hpp"

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "python_table.hpp"
#include "strings/number.hpp"

namespace com::zentravox::strings {
namespace {

using namespace std::string_view_literals;

/// Reads hexadecimal units with commas between them.
template <class String>
String units(StringRef list) {
    String text;
    for (const StringRef unit : Utils::split_ref(list, ',')) {
        text += static_cast<typename String::value_type>(Number::parse<unsigned>(unit, 16).value());
    }
    return text;
}

TEST(Utf8, ConversionsAgreeWithPython) {
    const auto rows = test::python_table(R"(
edges = [1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0x10000, 0x103FF, 0x10400, 0x10FFFF]
spread = [point for point in range(1, 0x110000, 1021) if not 0xD800 <= point <= 0xDFFF]
for points in [[point] for point in edges] + [edges, spread]:
    text = "".join(map(chr, points))
    print(text.encode("utf-32-be").hex(",", 4), text.encode().hex(","), text.encode("utf-16-be").hex(",", 2),
          text.encode("ascii", "xmlcharrefreplace").hex(","), sum(point > 0x7F for point in points))
)");
    for (const auto& row : rows) {
        const auto points = units<std::u32string>(row[0]);
        const auto utf8 = units<std::string>(row[1]);
        const auto utf16 = units<std::u16string>(row[2]);
        std::error_code error;
        std::size_t multi_byte = 0;
        EXPECT_EQ(Utf8::code_points_to_utf8(points, error), utf8);
        EXPECT_TRUE(std::ranges::equal(Utf8::utf8_to_code_points(utf8, multi_byte, error), points));
        EXPECT_EQ(std::to_string(multi_byte), row[4]);
        EXPECT_EQ(Utf8::utf8_to_utf16(utf8, error), utf16);
        EXPECT_EQ(Utf8::utf16_to_utf8(utf16, error), utf8);
        EXPECT_EQ(Utf8::utf8_to_ascii(utf8, error), units<std::string>(row[3]));
        EXPECT_EQ(Utf8::get_character_count_from_utf8_string(utf8, error), points.size());
    }
}

TEST(Utf8, MalformedUtf8IsRefused) {
    using enum Utf8_Error;
    const std::pair<StringRef, Utf8_Error> cases[] = {
        {"a\x80", INVALID_UTF8_STRING},
        {"a\xC3(", INVALID_UTF8_STRING},
        {"a\xF8", INVALID_UTF8_STRING},
        {"a\xE2\x82", BUFFER_TOO_SMALL},
        {"a\xED\xA0\x80", INVALID_UNICODE_CODEPOINT},
        {"a\xF4\x90\x80\x80", INVALID_UNICODE_CODEPOINT},
    };
    for (const auto& [text, expected] : cases) {
        std::error_code error;
        EXPECT_EQ(Utf8::utf8_to_utf16(text, error), u"");
        EXPECT_EQ(error, expected);
        EXPECT_EQ(Utf8::to_lower_string(text, error), "a");
        EXPECT_FALSE(Utf8::is_valid_utf8_string(text));
    }
}

TEST(Utf8, MalformedUtf16IsRefused) {
    using enum Utf8_Error;
    const std::pair<StringRef, Utf8_Error> cases[] = {
        {"61,dc00,dc00", INVALID_UTF16_STRING}, {"d800,61", INVALID_UTF16_STRING}, {"d800,fc00", INVALID_UTF16_STRING},
        {"d800,ffff", INVALID_UTF16_STRING},    {"61,d800", BUFFER_TOO_SMALL},
    };
    for (const auto& [text, expected] : cases) {
        std::error_code error;
        EXPECT_EQ(Utf8::utf16_to_utf8(units<std::u16string>(text), error), "");
        EXPECT_EQ(error, expected) << text;
    }
}

TEST(Utf8, OverlongFormsPassButNulDoesNot) {
    EXPECT_TRUE(Utf8::is_valid_utf8_string("\xC1\x81"));
    EXPECT_TRUE(Utf8::is_valid_utf8_string(""));
    EXPECT_FALSE(Utf8::is_valid_utf8_string("\xC0\x80"));
    std::error_code error;
    EXPECT_EQ(Utf8::get_character_count_from_utf8_string("ab\0c"sv, error), 2u);
    EXPECT_EQ(error, Utf8_Error::INVALID_UTF8_STRING);
    EXPECT_EQ(Utf8::utf8_to_utf16("ab\0c"sv, error), u"ab");
}

TEST(Utf8, EncodingKeepsWithinItsRoom) {
    std::error_code error;
    std::array<char, 3> bytes{};
    EXPECT_EQ(Utf8::code_point_to_utf8(0x10000, bytes, error), 0u);
    EXPECT_EQ(error, Utf8_Error::BUFFER_TOO_SMALL);
    std::array<char16_t, 1> unit{};
    EXPECT_EQ(Utf8::code_point_to_utf16(0x10000, unit, error), 0u);
    EXPECT_EQ(error, Utf8_Error::BUFFER_TOO_SMALL);
    EXPECT_EQ(Utf8::code_point_to_utf8(0xD800, bytes, error), 0u);
    EXPECT_EQ(error, Utf8_Error::INVALID_UNICODE_CODEPOINT);
}

TEST(Utf8, LowerCaseFollowsItsFixedTable) {
    int capitals = 0;
    for (char32_t point = 0; point <= 0x10000; ++point) capitals += Utf8::to_lower(point) != point;
    EXPECT_EQ(capitals, 665);
    std::error_code error;
    EXPECT_EQ(Utf8::to_lower_string("AÄ×ĀāŸΩЯＺİ", error), "aä×āāÿωяｚİ");
}

TEST(Utf8, Latin1BytesAreCodePoints) {
    EXPECT_EQ(Utf8::iso_8859_1_to_utf8("caf\xE9\xFF"), "caféÿ");
}

} // namespace
} // namespace com::zentravox::strings
