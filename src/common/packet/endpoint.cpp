/*
 * Stores a peer's address as a raw sockaddr with a type beside it, and derives port, text,
 * equality and hash from that by address family. Without an address the port is 0 and the address
 * bytes and text are empty, so the text with the port is ":0".
 */
#include "common/packet/endpoint.hpp"

#include <algorithm>
#include <string_view>

#include <boost/asio/ip/udp.hpp>

namespace com::zentravox {

using boost::asio::ip::udp;

ZV_Endpoint_Both::ZV_Endpoint_Both(Val_Type type, const sockaddr* address, std::size_t size) : m_type(type) {
    // The limit guards the union against a longer sockaddr; after a shorter one the rest stays
    // zero.
    std::memcpy(&m_address, address, std::min(size, sizeof m_address));
}

std::optional<ZV_Endpoint_Both> ZV_Endpoint_Both::parse(const std::string& address, std::uint16_t port, Val_Type type) {
    boost::system::error_code error;
    const udp::endpoint endpoint(boost::asio::ip::make_address(address, error), port);
    if (error) return std::nullopt;
    return ZV_Endpoint_Both(type, endpoint.data(), endpoint.size());
}

void ZV_Endpoint_Both::set_type(Val_Type type) {
    if (type == m_type) return;
    m_type = type;
    m_address = {};
    m_address.any.sa_family = AF_INET;
}

std::uint16_t ZV_Endpoint_Both::get_port() const {
    if (!has_address()) return 0;
    return ntohs(is_v4() ? m_address.v4.sin_port : m_address.v6.sin6_port);
}

Byte_View ZV_Endpoint_Both::address_bytes() const {
    if (is_v4()) return {reinterpret_cast<const std::uint8_t*>(&m_address.v4.sin_addr), sizeof(in_addr)};
    if (is_v6()) return m_address.v6.sin6_addr.s6_addr;
    return {};
}

std::string ZV_Endpoint_Both::get_ip_address() const {
    if (!has_address()) return {};
    boost::system::error_code ignored; // A failure yields the empty text.
    return as<udp::endpoint>().address().to_string(ignored);
}

std::string ZV_Endpoint_Both::get_bracketed_ip_address() const {
    return is_v6() ? '[' + get_ip_address() + ']' : get_ip_address();
}

std::string ZV_Endpoint_Both::get_ip_address_and_port() const {
    return get_bracketed_ip_address() + ':' + std::to_string(get_port());
}

bool ZV_Endpoint_Both::operator==(const ZV_Endpoint_Both& other) const {
    // IPv4 and IPv6 differ in the number of address bytes, so the family needs no comparison of
    // its own.
    return m_type == other.m_type && get_port() == other.get_port() && scope_id() == other.scope_id() &&
           std::ranges::equal(address_bytes(), other.address_bytes());
}

// Leaves out type and scope, so the UDP and TCP endpoints of one address and port collide; equal
// endpoints still hash alike.
std::size_t ZV_Endpoint_Both::hash() const {
    return std::hash<std::string_view>{}(text_of(address_bytes())) * 31 + get_port();
}

} // namespace com::zentravox
