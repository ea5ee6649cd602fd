#include "http/core/http_header.hpp"

#include <algorithm>
#include <optional>

#include "http/url/leading_integer.hpp"

namespace com::zentravox::http {
namespace {

void skip_white_space(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
}

/// Removes and returns one element and the white space around it; nothing if a quoted string is left open.
std::optional<std::string_view> take_element(std::string_view& text) {
    skip_white_space(text);
    bool quoted = false;
    std::size_t length = 0;
    for (; length < text.size(); ++length) {
        const char c = text[length];
        if (!quoted && (c == ' ' || c == '\t' || c == ',')) break;
        if (c == '"') quoted = !quoted;
        if (quoted && c == '\\') ++length;
    }
    if (quoted) return std::nullopt;
    const std::string_view element = text.substr(0, length);
    text.remove_prefix(length);
    skip_white_space(text);
    return element;
}

} // namespace

std::string lower_case(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

void HttpHeader::split(std::string_view value) {
    while (!value.empty()) {
        const auto element = take_element(value);
        m_parse_error = !element || (element->empty() && !m_items.empty());
        if (m_parse_error) return;
        m_items.emplace_back(*element);
        if (value.empty()) return;
        m_parse_error = value.front() != ',';
        if (m_parse_error) return;
        value.remove_prefix(1);
    }
}

std::string HttpHeader::lower_last_item() const {
    return m_items.empty() ? std::string() : lower_case(m_items.back());
}

bool HttpHeader::contains_lower_token(std::string_view token) const {
    return std::ranges::any_of(m_items, [token](const std::string& item) { return lower_case(item) == token; });
}

std::string HttpHeader::get_lower_param_value(std::string_view name) const {
    const std::string prefix = std::string(name) + '=';
    for (const std::string& item : m_items) {
        if (lower_case(item).starts_with(prefix)) return item.substr(prefix.size());
    }
    return {};
}

int HttpHeader::get_lower_param_value(std::string_view name, bool& ok) const {
    const auto number = leading_integer(get_lower_param_value(name));
    ok = number.has_value();
    return number.value_or(0);
}

} // namespace com::zentravox::http
