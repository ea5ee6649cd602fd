/*
 * Cuts, filters and strips UTF-8 text by whole characters. Each public function walks the text
 * with first_character, which decodes one character and tells how many bytes to advance, and the
 * two filters look the code point up in the range tables. Those filters edit the caller's string
 * in place. Their loops end at the first thing that cannot be decoded, which includes the end of
 * the text, so they compare the read position with the size to tell success from malformed input.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <system_error>

#include "common/text/string_helper.hpp"
#include "log/log.hpp"
#include "strings/utf8.hpp"

namespace com::zentravox {
namespace {

struct Range {
    char32_t first;
    char32_t last = first;
};

// The gaps are tab, line feed and carriage return, which the filter decides by its flags before it
// looks here.
constexpr auto ascii_controls = std::to_array<Range>({{0x00, 0x08}, {0x0B, 0x0C}, {0x0E, 0x1F}, {0x7F}});

// The last range covers everything above the Basic Multilingual Plane, emoji included, so the
// filter must consult the emoji table as well.
constexpr auto controls = std::to_array<Range>({{0x80, 0x9F}, {0x200E, 0x200F}, {0x2028, 0x202E}, {0xFFF9, 0x10FFFF}});

/// Those of the Basic Multilingual Plane are not listed: they are no controls, and so are never removed.
constexpr auto emoji =
    std::to_array<Range>({{0x1F1E6, 0x1F1FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}});

// Includes invisible characters such as U+200B and U+FEFF, but no line feed or carriage return, so
// those count as visible when stripping.
constexpr auto white_space = std::to_array<Range>({
    {' '},
    {'\t'},
    {0x00A0},
    {0x115F, 0x1160},
    {0x1680},
    {0x180E},
    {0x2000, 0x200D},
    {0x202F},
    {0x205F, 0x2060},
    {0x2063},
    {0x206A, 0x206F},
    {0x2800},
    {0x3000},
    {0x3164},
    {0xFEFF},
    {0xFFA0},
});

bool contains(std::span<const Range> ranges, char32_t code_point) {
    return std::ranges::any_of(ranges,
                               [=](Range range) { return code_point >= range.first && code_point <= range.last; });
}

struct Character {
    char32_t code_point;
    std::size_t length;
};

/// Stands for any surrogate: only some of the filters refuse them, and none cares which it is.
constexpr Character surrogate{0xD800, 3};
// Surrogates, U+D800 to U+DFFF, would take three bytes in UTF-8, the first of them 0xED.
constexpr char surrogate_lead_byte = '\xED';

/// Nothing for a malformed or overlong sequence.
std::optional<Character> first_character(StringRef text) {
    std::error_code error;
    char32_t code_point = 0;
    const std::size_t length = strings::Utf8::utf8_to_code_point(text, code_point, error);
    if (error == strings::Utf8_Error::INVALID_UNICODE_CODEPOINT && text.front() == surrogate_lead_byte)
        return surrogate;

    constexpr std::array<char32_t, strings::Utf8::longest_sequence> smallest_of_length{0, 0x80, 0x800, 0x10000};
    // Testing the error first guards the index. Overlong example: 0xC0 0xAF read as two bytes with
    // value 0x2F falls below 0x80 and is refused.
    if (error || code_point < smallest_of_length[length - 1]) return std::nullopt;
    return Character{code_point, length};
}

} // namespace

std::string StringHelper::getFirstNCharacters(StringRef text, std::size_t count) {
    // A character takes at least one byte, so text of no more than count bytes cannot hold too
    // many. It is returned without being decoded.
    if (text.size() <= count) return std::string(text);
    std::size_t end = 0;
    for (std::size_t taken = 0; taken < count && end < text.size(); ++taken) {
        const auto character = first_character(text.substr(end));
        if (!character) {
            Log::logging("Invalid UTF-8 string passed to function, using std::string::substr", LogLevel_WARNING,
                         log_channel);
            // Here count means bytes, so the cut may fall inside a character.
            return std::string(text.substr(0, count));
        }
        end += character->length;
    }
    return std::string(text.substr(0, end));
}

Error StringHelper::filterOutEvilCharacters(std::string& text, bool removeLineBreaks, bool removeTabs, bool emojiOnly) {
    const auto is_unwanted = [=](char32_t code_point) {
        if (code_point == '\t') return removeTabs;
        if (code_point == '\n' || code_point == '\r') return removeLineBreaks;
        // With emojiOnly false, U+1F600 stays and U+200E goes; with true it is the other way
        // round. ASCII controls go in both cases.
        return contains(ascii_controls, code_point) ||
               (contains(controls, code_point) && contains(emoji, code_point) == emojiOnly);
    };

    std::size_t read = 0;
    std::size_t kept = 0;
    while (const auto character = first_character(StringRef(text).substr(read))) {
        if (character->code_point == surrogate.code_point) break;
        if (!is_unwanted(character->code_point)) {
            // Source and target overlap when fewer bytes have been dropped than the character is
            // long, hence move and not copy.
            std::string::traits_type::move(&text[kept], &text[read], character->length);
            kept += character->length;
        }
        read += character->length;
    }
    const bool is_valid = read == text.size();
    // Closes the gap between the kept characters and the unread rest. After malformed input or a
    // surrogate, that rest stays in the text unfiltered.
    text.erase(kept, read - kept);
    return is_valid ? Error::ok : Error::invalid_parameter;
}

Error StringHelper::unicodeEnabledStripWhiteSpaceLeftAndRight(std::string& text) {
    std::size_t read = 0;
    std::size_t leading = 0;
    std::size_t visible_end = 0;
    while (const auto character = first_character(StringRef(text).substr(read))) {
        read += character->length;
        if (!contains(white_space, character->code_point)) {
            visible_end = read;
        } else if (visible_end == 0) {
            leading = read;
        }
    }
    const bool is_valid = read == text.size();
    // The tail goes first, because visible_end counts from the old beginning: two blanks, "a b"
    // and one blank give leading 2 and visible_end 5. Malformed text loses only its leading white
    // space.
    if (is_valid) text.resize(visible_end);
    text.erase(0, leading);
    return is_valid ? Error::ok : Error::invalid_parameter;
}

} // namespace com::zentravox
