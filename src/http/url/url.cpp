/*
 * Builds a checked URL value from the pieces that UrlParser finds, and writes such a value back as
 * text. A missing host or unusable port yields a default URL, never a partly filled one.
 */
#include "http/url/url.hpp"

#include <optional>
#include <utility>

#include "http/url/leading_integer.hpp"
#include "http/url/url_parser.hpp"

namespace com::zentravox::http {

URL URL::parse_from_string(const std::string& text) {
    UrlParser parts = UrlParser::parseUrl(text);
    const Scheme scheme = parts.scheme == "https" ? Scheme::https : Scheme::http;
    const std::optional<int> port = parts.port.empty() ? default_port(scheme) : leading_integer(parts.port);
    if (parts.host.empty() || !port || !std::in_range<std::uint16_t>(*port)) return {};
    return {.valid = true,
            .scheme = scheme,
            .host = std::move(parts.host),
            .port = static_cast<std::uint16_t>(*port),
            .path = std::move(parts.path),
            .query = std::move(parts.query),
            .fragment = std::move(parts.fragment)};
}

std::string URL::toString(bool with_query_and_fragment) const {
    if (!valid) return {};
    const bool is_ipv6_address = host.find(':') != std::string::npos;
    std::string text = scheme == Scheme::https ? "https://" : "http://";
    text += is_ipv6_address ? '[' + host + ']' : host;
    if (port != default_port(scheme)) text += ':' + std::to_string(port);
    text += path;
    if (with_query_and_fragment) {
        if (!query.empty()) text += '?' + query;
        if (!fragment.empty()) text += '#' + fragment;
    }
    return text;
}

} // namespace com::zentravox::http
