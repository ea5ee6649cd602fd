#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace com::zentravox::http {

/// A header value made of comma-separated tokens and parameters, such as "timeout=5, max=100".
class HttpHeader {
public:
    explicit HttpHeader(std::string_view value) { split(value); }

    /// The elements as they were written, up to the first fault.
    const std::vector<std::string>& items() const { return m_items; }
    bool parse_error() const { return m_parse_error; }

    std::string lower_last_item() const;
    bool contains_lower_token(std::string_view token) const;

    /// What follows "name=" in the first element that begins so, in whichever case; empty if there is none.
    std::string get_lower_param_value(std::string_view name) const;
    /// The number that this value begins with, or 0 and @p ok false.
    int get_lower_param_value(std::string_view name, bool& ok) const;

private:
    void split(std::string_view value);

    std::vector<std::string> m_items;
    bool m_parse_error = false;
};

/// Changes only the letters of ASCII, whatever the locale.
std::string lower_case(std::string_view text);

} // namespace com::zentravox::http
