#include "strings/utf8.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace com::zentravox::strings {
namespace {

constexpr char32_t first_high_surrogate = 0xD800;
constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t last_surrogate = 0xDFFF;
constexpr char32_t first_supplementary = 0x10000;
constexpr char32_t last_code_point = 0x10FFFF;

constexpr unsigned continuation_bits = 6;
constexpr unsigned continuation_mask = 0x3F;
constexpr unsigned continuation_mark = 0x80;
constexpr unsigned surrogate_bits = 10;
constexpr unsigned surrogate_mask = 0x3FF;

bool is_surrogate(char32_t unit) {
    return unit >= first_high_surrogate && unit <= last_surrogate;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= first_low_surrogate && unit <= last_surrogate;
}

bool is_encodable(char32_t code_point) {
    return code_point <= last_code_point && !is_surrogate(code_point);
}

std::size_t utf8_length(char32_t code_point) {
    if (code_point < 0x80) return 1;
    if (code_point < 0x800) return 2;
    return code_point < first_supplementary ? 3 : 4;
}

std::size_t fail(std::error_code& error, Utf8_Error reason) {
    error = reason;
    return 0;
}

void append_utf8(std::string& text, char32_t code_point, std::error_code& error) {
    std::array<char, Utf8::longest_sequence> bytes{};
    text.append(bytes.data(), Utf8::code_point_to_utf8(code_point, bytes, error));
}

/// Calls `visit(code_point, length)` until the text ends, decoding fails or `visit` answers false.
template <class Visit>
void decode(StringRef text, std::error_code& error, Visit visit) {
    error.clear();
    while (!text.empty()) {
        char32_t code_point = 0;
        const std::size_t length = Utf8::utf8_to_code_point(text, code_point, error);
        if (error || !visit(code_point, length)) return;
        text.remove_prefix(length);
    }
}

} // namespace

std::size_t Utf8::utf8_to_code_point(StringRef text, char32_t& code_point, std::error_code& error) {
    error.clear();
    if (text.empty()) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);

    const auto lead = static_cast<std::uint8_t>(text.front());
    const auto length = static_cast<std::size_t>(std::countl_one(lead));
    if (length == 0) {
        code_point = lead;
        return 1;
    }
    if (length == 1 || length > longest_sequence) return fail(error, Utf8_Error::INVALID_UTF8_STRING);
    if (length > text.size()) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);

    char32_t value = lead & (0x7Fu >> length);
    for (const char character : text.substr(1, length - 1)) {
        const auto byte = static_cast<std::uint8_t>(character);
        if ((byte & ~continuation_mask) != continuation_mark) return fail(error, Utf8_Error::INVALID_UTF8_STRING);
        value = value << continuation_bits | (byte & continuation_mask);
    }
    if (!is_encodable(value)) return fail(error, Utf8_Error::INVALID_UNICODE_CODEPOINT);
    code_point = value;
    return length;
}

std::size_t Utf8::code_point_to_utf8(char32_t code_point, std::span<char> out, std::error_code& error) {
    error.clear();
    if (!is_encodable(code_point)) return fail(error, Utf8_Error::INVALID_UNICODE_CODEPOINT);
    const std::size_t length = utf8_length(code_point);
    if (length > out.size()) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);

    for (std::size_t i = length - 1; i > 0; --i, code_point >>= continuation_bits) {
        out[i] = static_cast<char>(continuation_mark | (code_point & continuation_mask));
    }
    constexpr std::array<unsigned, longest_sequence> lead_marks{0x00, 0xC0, 0xE0, 0xF0};
    out[0] = static_cast<char>(lead_marks[length - 1] | code_point);
    return length;
}

std::size_t Utf8::utf16_to_code_point(std::u16string_view text, char32_t& code_point, std::error_code& error) {
    error.clear();
    if (text.empty()) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);
    if (!is_surrogate(text[0])) {
        code_point = text[0];
        return 1;
    }
    if (is_low_surrogate(text[0])) return fail(error, Utf8_Error::INVALID_UTF16_STRING);
    if (text.size() < 2) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);
    if (!is_low_surrogate(text[1])) return fail(error, Utf8_Error::INVALID_UTF16_STRING);
    code_point = first_supplementary + ((text[0] & surrogate_mask) << surrogate_bits | (text[1] & surrogate_mask));
    return 2;
}

std::size_t Utf8::code_point_to_utf16(char32_t code_point, std::span<char16_t> out, std::error_code& error) {
    error.clear();
    if (!is_encodable(code_point)) return fail(error, Utf8_Error::INVALID_UNICODE_CODEPOINT);
    const std::size_t length = code_point < first_supplementary ? 1 : 2;
    if (length > out.size()) return fail(error, Utf8_Error::BUFFER_TOO_SMALL);

    if (length == 1) {
        out[0] = static_cast<char16_t>(code_point);
    } else {
        const char32_t offset = code_point - first_supplementary;
        out[0] = static_cast<char16_t>(first_high_surrogate | offset >> surrogate_bits);
        out[1] = static_cast<char16_t>(first_low_surrogate | (offset & surrogate_mask));
    }
    return length;
}

std::size_t Utf8::get_character_count_from_utf8_string(StringRef text, std::error_code& error) {
    std::size_t count = 0;
    bool found_nul = false;
    decode(text, error, [&](char32_t code_point, std::size_t) {
        found_nul = code_point == 0;
        if (!found_nul) ++count;
        return !found_nul;
    });
    if (error) return 0;
    if (found_nul) error = Utf8_Error::INVALID_UTF8_STRING;
    return count;
}

bool Utf8::is_valid_utf8_string(StringRef text) {
    std::error_code error;
    get_character_count_from_utf8_string(text, error);
    return !error;
}

std::u16string Utf8::utf8_to_utf16(StringRef text, std::error_code& error) {
    std::u16string result;
    result.reserve(text.size());
    decode(text, error, [&](char32_t code_point, std::size_t) {
        if (code_point == 0) return false;
        std::array<char16_t, 2> units{};
        result.append(units.data(), code_point_to_utf16(code_point, units, error));
        return true;
    });
    if (error) result.clear();
    return result;
}

std::string Utf8::utf16_to_utf8(std::u16string_view text, std::error_code& error) {
    error.clear();
    std::string result;
    result.reserve(text.size() * 3);
    while (!text.empty() && text.front() != 0) {
        char32_t code_point = 0;
        text.remove_prefix(utf16_to_code_point(text, code_point, error));
        if (error) return {};
        append_utf8(result, code_point, error);
    }
    return result;
}

std::string Utf8::utf8_to_ascii(StringRef text, std::error_code& error) {
    std::string result;
    decode(text, error, [&](char32_t code_point, std::size_t) {
        if (code_point == 0) return false;
        if (utf8_length(code_point) == 1) {
            result += static_cast<char>(code_point);
        } else {
            result += "&#" + std::to_string(code_point) + ';';
        }
        return true;
    });
    if (error) result.clear();
    return result;
}

std::string Utf8::iso_8859_1_to_utf8(StringRef text) {
    std::string result;
    std::error_code never_set;
    for (const char byte : text) append_utf8(result, static_cast<std::uint8_t>(byte), never_set);
    return result;
}

std::string Utf8::to_lower_string(StringRef text, std::error_code& error) {
    std::string result;
    result.reserve(text.size());
    decode(text, error, [&](char32_t code_point, std::size_t) {
        append_utf8(result, to_lower(code_point), error);
        return true;
    });
    return result;
}

std::string Utf8::code_points_to_utf8(std::span<const char32_t> code_points, std::error_code& error) {
    error.clear();
    std::string result;
    for (const char32_t code_point : code_points) {
        append_utf8(result, code_point, error);
        if (error) return {};
    }
    return result;
}

std::vector<char32_t> Utf8::utf8_to_code_points(StringRef text, std::size_t& multiByteCount, std::error_code& error) {
    std::vector<char32_t> result;
    result.reserve(text.size());
    multiByteCount = 0;
    decode(text, error, [&](char32_t code_point, std::size_t length) {
        result.push_back(code_point);
        if (length > 1) ++multiByteCount;
        return true;
    });
    return result;
}

} // namespace com::zentravox::strings
