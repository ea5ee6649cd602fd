/*
 * Cuts URLs, paths and key-value texts into pieces by consuming a view from the front.
 * take_until() leaves the stop character in place, so that a following skip() can test for it and
 * remove it. Splitting decodes nothing; urlDecode() is a separate step for the caller.
 */
#include "http/url/url_parser.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

namespace com::zentravox::http {
namespace {

/// Removes and returns all that comes before the first of the stop characters.
std::string_view take_until(std::string_view& text, std::string_view stops) {
    // Without a stop character the search gives npos, so the whole text is taken and an empty one
    // remains.
    const std::string_view taken = text.substr(0, text.find_first_of(stops));
    text.remove_prefix(taken.size());
    return taken;
}

bool skip(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

std::string_view without_leading_blanks(std::string_view text) {
    // For a text of blanks only the search gives npos, and substr() would throw on that; the limit
    // makes the result empty instead.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

bool needs_no_escape(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("*-._").find(c) != std::string_view::npos;
}

std::optional<char> byte_from_hex(std::string_view digits) {
    unsigned char byte = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), byte, 16);
    // Both characters must have been read: "4G" stops after one digit and is refused, as is a text
    // cut short.
    if (parsed.ptr != digits.data() + 2) return std::nullopt;
    return static_cast<char>(byte);
}

/// Every "=" ends a key, so only the last two pieces of "a=b=c" count.
std::pair<std::string_view, std::string_view> split_pair(std::string_view pair) {
    std::string_view key;
    // For "a=b=c" the pair goes from (empty, a) to (a, b) to (b, c). A text without "=" ends up as
    // a value with an empty key.
    std::string_view value = take_until(pair, "=");
    while (skip(pair, "=")) key = std::exchange(value, take_until(pair, "="));
    return {key, value};
}

} // namespace

UrlParser UrlParser::parseUrl(std::string url) {
    UrlParser parser;
    parser.rawUrl = std::move(url);
    parser.parse();
    return parser;
}

void UrlParser::parse() {
    std::string_view rest = without_leading_blanks(rawUrl);
    if (!skip(rest, "/")) {
        if (rest.find(':') == std::string_view::npos) return;
        scheme = take_until(rest, ":");
        // The scheme is already stored when this gives up: "mailto:x" leaves "mailto" and an empty
        // host, which URL::parse_from_string() refuses.
        if (!skip(rest, "://")) return;
    }
    host = take_until(rest, ":/?#");
    if (skip(rest, ":")) port = take_until(rest, "/?#");
    if (rest.starts_with('/')) path = take_until(rest, "?#");
    if (skip(rest, "?")) query = take_until(rest, "#");
    if (skip(rest, "#")) fragment = rest;
}

std::string UrlParser::urlEncode(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (needs_no_escape(c)) {
            encoded += c;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            // The two X only make room, and toHex() overwrites them: "/" becomes "%2F".
            encoded += "%XX";
            toHex(&encoded[encoded.size() - 2], c);
        }
    }
    return encoded;
}

std::string UrlParser::urlDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i] == '+' ? ' ' : text[i];
            continue;
        }
        // A "%" at the very end is no range error, since substr() accepts a start equal to the
        // size and returns an empty view.
        const auto byte = byte_from_hex(text.substr(i + 1, 2));
        if (!byte) return {};
        decoded += *byte;
        i += 2;
    }
    return decoded;
}

void UrlParser::toHex(char* destination, char byte) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    // A plain char may be negative, which would spoil the index. Byte 0xE9 is 233, so 233 / 16 =
    // 14 gives "E" and 233 % 16 = 9 gives "9".
    const auto value = static_cast<unsigned char>(byte);
    destination[0] = digits[value / digits.size()];
    destination[1] = digits[value % digits.size()];
}

char UrlParser::toChar(const char* digits) {
    if (const auto byte = byte_from_hex({digits, 2})) return *byte;
    throw int{not_a_hex_digit};
}

// Empty segments in the middle are kept but a final "/" adds none: "/a//b/" gives "a", "" and "b".
// A path without a leading "/" adds nothing.
int UrlParser::parsePath(std::vector<std::string>* segments, std::string_view path) {
    while (skip(path, "/") && !path.empty()) segments->emplace_back(take_until(path, "/"));
    return static_cast<int>(segments->size());
}

int UrlParser::parseKeyValue(std::string_view text, const Pair_Callback& callback, bool strict) {
    text = without_leading_blanks(text);
    if (text.empty()) return -1;
    int count = 0;
    do {
        const auto [key, value] = split_pair(take_until(text, "&"));
        // In a do-while loop continue jumps to the condition, so the "&" is still consumed after a
        // skipped pair.
        if (strict ? key.empty() || value.empty() : key.empty() && value.empty()) continue;
        callback(key, value);
        ++count;
    } while (skip(text, "&"));
    return count;
}

int UrlParser::parseKeyValueMap(std::unordered_map<std::string, std::string>* map, std::string_view text, bool strict) {
    // The result counts pairs, not entries: "a=1&a=2" returns 2 but leaves one entry.
    return parseKeyValue(
        text, [map](std::string_view key, std::string_view value) { (*map)[std::string(key)] = value; }, strict);
}

int UrlParser::parseKeyValueList(std::vector<query_kv_t>* list, std::string_view text, bool strict) {
    const auto append = [list](std::string_view key, std::string_view value) {
        list->push_back({std::string(key), std::string(value)});
    };
    return parseKeyValue(text, append, strict);
}

} // namespace com::zentravox::http
