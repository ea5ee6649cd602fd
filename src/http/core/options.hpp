#pragma once

#include <cstdint>
#include <string>

namespace com::zentravox::http {

/// How one request is to be carried out.
struct Options {
    enum class IPVersion : std::int32_t { ipv4, ipv6, both };

    bool uses_proxy() const { return !proxy_host.empty(); }

    std::uint64_t max_reply_size = 0;           ///< Head and body together; 0 is no limit.
    std::uint32_t max_request_time_seconds = 0; ///< 0 is no limit.
    IPVersion ip_version = IPVersion::both;
    std::uint16_t proxy_port = 8080;
    bool keep_alive = false;
    std::string user_agent = "VoxHttp/1.1";
    std::string proxy_host{};
};

} // namespace com::zentravox::http
