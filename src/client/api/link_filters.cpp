#include "client/api/link_filters.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace com::zentravox::client {
namespace {

using namespace std::string_view_literals;

constexpr auto scheme_end = "://"sv;
// The sv literal keeps its length, so the leading \0 is one of the characters and does not end the
// text.
constexpr auto white_space = "\0\t\n\v\f\r "sv;
constexpr auto scheme_characters = "abcdefghijklmnopqrstuvwxyz0123456789+.-"sv;
constexpr auto ipv6_characters = "abcdefABCDEF0123456789:"sv;

constexpr std::array image_prefixes{"http://"sv, "https://"sv, "ftp://"sv, "zvximage://"sv};
constexpr std::array hostless_prefixes{"mailto:"sv, "magnet:"sv};

/// These reach the user's files, or run code: "javascript://%0aalert(1)" is a comment and then a statement.
constexpr std::array refused_prefixes{"file://"sv, "javascript://"sv, "vbscript://"sv, "data://"sv};

bool consists_of(std::string_view text, std::string_view characters) {
    return text.find_first_not_of(characters) == text.npos;
}

bool starts_with_any(std::string_view text, const auto& prefixes) {
    return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

/// Without leading white space, and with ASCII in lower case, whatever the locale.
std::string normalized(std::string_view link) {
    // For white space alone the search gives npos, which min turns into the size: the result is
    // empty and substr does not throw.
    std::string text(link.substr(std::min(link.find_first_not_of(white_space), link.size())));
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

bool should_prepend_http(std::string_view link) {
    if (link.find(scheme_end) != link.npos) return false;
    const std::string_view host = link.substr(0, link.find_first_of("/?#"));
    if (host.empty() || host.find_first_of("\\%") != host.npos) return false;
    // Without "://", a colon is accepted only in a bracketed IPv6 host: "[::1]" passes, as "::1"
    // has only permitted characters, and "mailto:a" does not.
    if (host.find(':') == host.npos) return true;
    return host.starts_with('[') && host.ends_with(']') &&
           consists_of(host.substr(1, host.size() - 2), ipv6_characters);
}

bool is_acceptable_image(std::string_view source) {
    const std::string link = normalized(source);
    return should_prepend_http(link) || starts_with_any(link, image_prefixes);
}

bool is_acceptable_link(std::string_view target) {
    const std::string link = normalized(target);
    // Must come first: "javascript" consists of scheme characters and would pass the last test
    // below.
    if (starts_with_any(link, refused_prefixes)) return false;
    return starts_with_any(link, hostless_prefixes) || should_prepend_http(link) ||
           consists_of(link.substr(0, link.find(scheme_end)), scheme_characters);
}

} // namespace com::zentravox::client
