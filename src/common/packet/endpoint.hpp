#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "base/bytes.hpp"

namespace com::zentravox {

/// The name of a peer: an IPv4 or IPv6 address and a port, for UDP or for TCP.
///
/// It converts from and to Asio's endpoints without including Asio.
class ZV_Endpoint_Both {
public:
    enum Val_Type : std::uint32_t { VT_NONE, VT_UDP, VT_TCP };

    ZV_Endpoint_Both() = default;
    ZV_Endpoint_Both(Val_Type type, const sockaddr* address, std::size_t size);

    template <class Asio_Endpoint>
    requires requires { typename Asio_Endpoint::protocol_type; }
    ZV_Endpoint_Both(const Asio_Endpoint& endpoint)
        : ZV_Endpoint_Both(endpoint.protocol().type() == SOCK_STREAM ? VT_TCP : VT_UDP, endpoint.data(),
                           endpoint.size()) {}

    /// The endpoint of an IPv4 or IPv6 literal, or nothing for any other text.
    static std::optional<ZV_Endpoint_Both> parse(const std::string& address, std::uint16_t port,
                                                 Val_Type type = VT_UDP);

    template <class Asio_Endpoint>
    Asio_Endpoint as() const {
        Asio_Endpoint endpoint;
        if (has_address()) std::memcpy(endpoint.data(), data(), size());
        return endpoint;
    }

    Val_Type type() const { return m_type; }

    /// A change of the type resets the address to 0.0.0.0:0.
    void set_type(Val_Type type);

    bool is_v4() const { return has_address() && m_address.any.sa_family == AF_INET; }
    bool is_v6() const { return has_address() && m_address.any.sa_family != AF_INET; }

    std::uint16_t get_port() const;
    std::uint32_t scope_id() const { return is_v6() ? m_address.v6.sin6_scope_id : 0; }

    /// The 4 or 16 bytes of the address, in network order; none without an address.
    Byte_View address_bytes() const;

    /// As "192.0.2.7" or "fe80::1%eth0"; empty without an address.
    std::string get_ip_address() const;

    /// The same, with brackets around an IPv6 address.
    std::string get_bracketed_ip_address() const;

    /// As "192.0.2.7:9987" or "[::1]:9987".
    std::string get_ip_address_and_port() const;

    const sockaddr* data() const { return &m_address.any; }
    socklen_t size() const { return is_v4() ? sizeof(sockaddr_in) : sizeof(sockaddr_in6); }

    bool operator==(const ZV_Endpoint_Both& other) const;
    std::size_t hash() const;

private:
    bool has_address() const { return m_type == VT_UDP || m_type == VT_TCP; }

    union Address {
        sockaddr_in6 v6;
        sockaddr_in v4;
        sockaddr any;
    };

    Address m_address{};
    Val_Type m_type = VT_NONE;
};

} // namespace com::zentravox

template <>
struct std::hash<com::zentravox::ZV_Endpoint_Both> {
    std::size_t operator()(const com::zentravox::ZV_Endpoint_Both& endpoint) const { return endpoint.hash(); }
};
