#include "http/native/http_reply.hpp"

#include <boost/regex.hpp>

namespace com::zentravox::native_http {

std::string Http_Reply::get_response_header(const std::string& name) const {
    const auto header = m_response.headers.find(name);
    return header == m_response.headers.end() ? std::string() : header->second;
}

Header_Pairs Http_Reply::get_header_from_regex(const std::string& pattern) const {
    // The standard library's matcher recurses for every character, so a peer's long name would overflow the stack.
    const boost::regex expression(pattern, boost::regex::ECMAScript);
    Header_Pairs matches;
    for (const auto& header : m_response.headers) {
        if (boost::regex_match(header.first, expression)) matches.emplace_back(header);
    }
    return matches;
}

} // namespace com::zentravox::native_http
