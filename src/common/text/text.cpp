/*
 * Pads, trims, replaces, splits and joins strings, and picks a build number or a host and port out
 * of text. The functions keep no state between calls; the harder ones lean on the helpers in the
 * unnamed namespace, the rest mostly on strings::Utils. Widths and positions count bytes, not
 * characters. The two parsers report text they cannot read through a zero or a default result.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "common/text/string_helper.hpp"
#include "log/log.hpp"
#include "strings/concat.hpp"
#include "strings/number.hpp"
#include "strings/utils.hpp"

namespace com::zentravox {
namespace {

using strings::TrimOptions;
using strings::Utils;

constexpr std::size_t npos = StringRef::npos;

// Taking the minimum keeps the unsigned subtraction from wrapping: for "abc", width 5 gives 2 fill
// bytes and width 2 gives none, so text that is too long comes back whole.
std::string padding(StringRef text, char fill, std::size_t width) {
    return std::string(width - std::min(width, text.size()), fill);
}

template <class String, class View>
String replace_all(View pattern, View replacement, View text) {
    String result;
    // The empty pattern is ruled out first, because find would match it at 0 for ever; the text
    // then comes back unchanged. The search resumes behind each match and never sees what was
    // inserted, so "aa" to "a" turns "aaaa" into "aa".
    for (std::size_t found; !pattern.empty() && (found = text.find(pattern)) != npos;) {
        result.append(text.substr(0, found)).append(replacement);
        text.remove_prefix(found + pattern.size());
    }
    result += text;
    return result;
}

std::optional<StringRef> host_before_port(StringRef text) {
    const std::size_t colon = text.rfind(':');
    if (colon == npos) return std::nullopt;
    // A single colon ends a plain host, as in "localhost:80". With more, the text must start with
    // a bracket that closes before the last colon: "[::1]:80" passes, while "::1" and "[::1]" are
    // refused.
    if (colon == text.find(':')) return text.substr(0, colon);
    if (!text.starts_with('[') || text.find(']') > colon) return std::nullopt;
    const StringRef address = text.substr(1, text.rfind(']') - 1);
    // An IPv6 address has at least two colons, so "[a:b]:80" is refused.
    return std::ranges::count(address, ':') >= 2 ? std::optional(address) : std::nullopt;
}

/// Tolerates leading white space, a plus sign and trailing text. 0 when there is no port.
std::uint16_t read_port(StringRef text) {
    text = StringHelper::trim(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint16_t port = 0;
    // from_chars leaves the port at 0 when there are no digits or the number exceeds 65535:
    // "80/tcp" gives 80, "70000" gives 0.
    std::from_chars(text.data(), text.data() + text.size(), port);
    return port;
}

} // namespace

std::string StringHelper::quotestring(StringRef text) {
    return concat('\'', text, '\'');
}

std::string StringHelper::doublequotestring(StringRef text) {
    return concat('"', text, '"');
}

std::string StringHelper::padleft(StringRef text, char fill, std::size_t width) {
    return concat(padding(text, fill, width), text);
}

std::string StringHelper::padright(StringRef text, char fill, std::size_t width) {
    return concat(text, padding(text, fill, width));
}

// A std::string argument prefers this overload to the StringRef one, so the result owns its
// characters even when the argument is a temporary.
std::string StringHelper::trim(const std::string& text, StringRef characters) {
    return Utils::trim(text, TrimOptions::both, characters);
}

StringRef StringHelper::trim(StringRef text, StringRef characters) {
    return Utils::trim_ref(text, TrimOptions::both, characters);
}

std::string StringHelper::trimleft(StringRef text, StringRef characters) {
    return Utils::trim(text, TrimOptions::start, characters);
}

std::string StringHelper::trimright(StringRef text, StringRef characters) {
    return Utils::trim(text, TrimOptions::end, characters);
}

std::string StringHelper::removeChar(std::string text, char character) {
    std::erase(text, character);
    return text;
}

std::string StringHelper::convertToLower(std::string text) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // bytes above 0x7F become where char is signed.
    for (char& byte : text) byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
    return text;
}

std::string StringHelper::convertToUpper(std::string text) {
    for (char& byte : text) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    return text;
}

std::string StringHelper::stringReplace(StringRef pattern, StringRef replacement, StringRef text) {
    return replace_all<std::string>(pattern, replacement, text);
}

std::wstring StringHelper::stringReplace(std::wstring_view pattern, std::wstring_view replacement,
                                         std::wstring_view text) {
    return replace_all<std::wstring>(pattern, replacement, text);
}

std::vector<std::string> StringHelper::split(StringRef text, char delimiter, StringRef trimChars) {
    ZVX_ASSERT(trimChars.find(delimiter) == npos, log_channel);
    std::vector<std::string> parts;
    // Trimming follows splitting, so "a , b" cut at the comma and trimmed of blanks gives "a" and
    // "b". A part that trimming empties still gets its place in the result.
    for (const StringRef part : Utils::split_ref(text, delimiter)) parts.emplace_back(trim(part, trimChars));
    return parts;
}

std::string StringHelper::merge(const std::vector<std::string>& parts, StringRef separator) {
    return Utils::join(Utils::convert(parts), separator);
}

std::uint64_t StringHelper::extractBuildNumber(StringRef version) {
    // The number stands between the last blank before the marker and the marker itself: both
    // "[Build 1234]" and "[Build 1234M]" give 1234. Looking for "M]" first keeps the letter out of
    // the digits.
    std::size_t marker = version.rfind("M]");
    if (marker == npos) marker = version.rfind(']');
    if (marker == npos) return 0;
    const std::size_t blank = version.rfind(' ', marker);
    if (blank == npos) return 0;
    return strings::Number::parse<std::uint64_t>(version.substr(blank + 1, marker - blank - 1)).value_or(0);
}

StringHelper::Host_And_Port StringHelper::string_to_host_ip_port(StringRef text) {
    const auto host = host_before_port(text);
    if (!host) return {};
    const std::uint16_t port = read_port(text.substr(text.rfind(':') + 1));
    // Zero is also what read_port returns on failure, so an explicit port 0 is refused too.
    if (port == 0) return {};
    return {true, std::string(*host), port};
}

} // namespace com::zentravox
