#include "common/commands/parameter_strings.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

namespace com::zentravox {
namespace {

struct Escape {
    char plain;
    char letter;
};

constexpr auto escapes = std::to_array<Escape>({
    {'\\', '\\'},
    {'/', '/'},
    {' ', 's'},
    {'|', 'p'},
    {'\a', 'a'},
    {'\b', 'b'},
    {'\f', 'f'},
    {'\n', 'n'},
    {'\r', 'r'},
    {'\t', 't'},
    {'\v', 'v'},
});

/// For each byte the letter that stands for it behind a backslash, or 0 when it stands for itself.
constexpr auto letter_of_byte = [] {
    std::array<char, 256> table{};
    for (const auto [plain, letter] : escapes) table[static_cast<std::uint8_t>(plain)] = letter;
    return table;
}();

constexpr auto byte_of_letter = [] {
    std::array<char, 128> table{};
    std::iota(table.begin(), table.end(), 0);
    for (const auto [plain, letter] : escapes) table[static_cast<std::uint8_t>(letter)] = plain;
    return table;
}();

char escape_letter(char character) {
    return letter_of_byte[static_cast<std::uint8_t>(character)];
}

bool needs_escaping(StringRef text) {
    return std::ranges::any_of(text, escape_letter);
}

} // namespace

void ParameterStrings::append_escaped(std::string& out, StringRef text) {
    while (true) {
        const auto special = std::ranges::find_if(text, escape_letter);
        out.append(text.begin(), special);
        if (special == text.end()) return;
        out += '\\';
        out += escape_letter(*special);
        text = StringRef(special + 1, text.end());
    }
}

std::string ParameterStrings::escapeString(StringRef text) {
    std::string escaped;
    append_escaped(escaped, text);
    return escaped;
}

const std::string& ParameterStrings::escapeString(const std::string& text, std::string& buffer) {
    if (!needs_escaping(text)) return text;
    append_escaped(buffer, text);
    return buffer;
}

StringRef ParameterStrings::escapeStringRef(StringRef text, std::string& buffer) {
    if (!needs_escaping(text)) return text;
    append_escaped(buffer, text);
    return buffer;
}

std::string ParameterStrings::unEscapeString(StringRef text) {
    std::string plain;
    plain.reserve(text.size());
    while (true) {
        const std::size_t backslash = text.find('\\');
        plain += text.substr(0, backslash);
        if (backslash == StringRef::npos || backslash + 1 == text.size()) return plain;
        const auto letter = static_cast<std::uint8_t>(text[backslash + 1]);
        if (letter < byte_of_letter.size()) plain += byte_of_letter[letter];
        text.remove_prefix(backslash + 2);
    }
}

std::string ParameterStrings::getPathElement(std::string& path) {
    constexpr StringRef protected_characters = "\"/\\";
    std::size_t end = 0;
    while (end < path.size() && path[end] != '/') {
        const bool is_pair = path[end] == '\\' && protected_characters.find(path[end + 1]) != StringRef::npos;
        end += is_pair ? 2 : 1;
    }
    std::string element = unEscapeString(StringRef(path).substr(0, end));
    path.erase(0, end + 1);
    return element;
}

} // namespace com::zentravox
