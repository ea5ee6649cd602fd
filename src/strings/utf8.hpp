#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "strings/errors.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox::strings {

/// Conversions between UTF-8, UTF-16 and code points. Each sets `error` to its outcome.
/// Overlong UTF-8 forms are accepted; surrogates and values beyond Unicode are not.
class Utf8 {
public:
    static constexpr std::size_t longest_sequence = 4;

    /// Each of these handles one code point and answers the units that it used, 0 on failure.
    static std::size_t utf8_to_code_point(StringRef text, char32_t& code_point, std::error_code& error);
    static std::size_t code_point_to_utf8(char32_t code_point, std::span<char> out, std::error_code& error);
    static std::size_t utf16_to_code_point(std::u16string_view text, char32_t& code_point, std::error_code& error);
    static std::size_t code_point_to_utf16(char32_t code_point, std::span<char16_t> out, std::error_code& error);

    /// A NUL inside the text is an error, with which the count so far is returned; other errors give 0.
    static std::size_t get_character_count_from_utf8_string(StringRef text, std::error_code& error);
    static bool is_valid_utf8_string(StringRef text);

    /// These stop at the first NUL, and give an empty text on failure.
    static std::u16string utf8_to_utf16(StringRef text, std::error_code& error);
    static std::string utf16_to_utf8(std::u16string_view text, std::error_code& error);
    /// Writes what is not ASCII as a character reference, such as "&#233;".
    static std::string utf8_to_ascii(StringRef text, std::error_code& error);

    static std::string iso_8859_1_to_utf8(StringRef text);

    /// Uses a fixed table, so that all peers agree whatever their locale and Unicode version.
    static char32_t to_lower(char32_t code_point);
    /// On failure, the text converted so far.
    static std::string to_lower_string(StringRef text, std::error_code& error);

    /// On failure, an empty text.
    static std::string code_points_to_utf8(std::span<const char32_t> code_points, std::error_code& error);
    /// On failure, the code points decoded so far. `multiByteCount` is how many took more than one byte.
    static std::vector<char32_t> utf8_to_code_points(StringRef text, std::size_t& multiByteCount,
                                                     std::error_code& error);
};

} // namespace com::zentravox::strings
