#pragma once

#include <cstdint>
#include <string>

namespace com::zentravox::http {

/// The address of a request. Its texts are as they were written: nothing is decoded or normalised.
struct URL {
    enum class Scheme { http, https };

    static constexpr std::uint16_t default_port(Scheme scheme) { return scheme == Scheme::https ? 443 : 80; }

    /// A text without a host, or whose port is no number from 0 to 65535, gives a URL that is not valid.
    /// Every scheme but "https" counts as "http".
    static URL parse_from_string(const std::string& text);

    /// Empty for a URL that is not valid. The scheme's default port is left out.
    std::string toString(bool with_query_and_fragment) const;

    bool operator==(const URL&) const = default;

    bool valid = false;
    Scheme scheme = Scheme::http;
    std::string host;
    std::uint16_t port = default_port(Scheme::http);
    std::string path; ///< With its leading "/", or empty.
    std::string query;
    std::string fragment;
};

} // namespace com::zentravox::http
