#include "common/net/address_key.hpp"

#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace com::zentravox {
namespace {

constexpr std::array<std::uint8_t, 12> v4_mapped_prefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
constexpr std::size_t network_size = 8;
constexpr std::array<std::size_t, 3> network_prefixes{6, 7, network_size}; ///< In bytes: /48, /56 and /64.

std::string text_of_address(const auto& address) {
    return ZV_Endpoint_Both(ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&address), sizeof address)
        .get_ip_address();
}

/// The IPv4 address of the peer, if it has one, even in IPv6 form.
std::optional<std::string> v4_address(const ZV_Endpoint_Both& peer) {
    if (!peer.is_v6()) return peer.get_ip_address();
    const Byte_View bytes = peer.address_bytes();
    if (!std::ranges::equal(bytes.first(v4_mapped_prefix.size()), v4_mapped_prefix)) return std::nullopt;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    std::ranges::copy(bytes.subspan(v4_mapped_prefix.size()), reinterpret_cast<std::uint8_t*>(&v4.sin_addr));
    return text_of_address(v4);
}

std::string v6_network(const ZV_Endpoint_Both& peer, std::size_t prefix_bytes) {
    sockaddr_in6 network{};
    network.sin6_family = AF_INET6;
    std::ranges::copy(peer.address_bytes().first(prefix_bytes), network.sin6_addr.s6_addr);
    std::string key = text_of_address(network) + '/' + std::to_string(prefix_bytes * 8);
    // The same link-local network on two interfaces is two networks.
    if (peer.scope_id() != 0) key += '%' + std::to_string(peer.scope_id());
    return key;
}

} // namespace

std::string address_key(const ZV_Endpoint_Both& peer) {
    if (auto v4 = v4_address(peer)) return std::move(*v4);
    return v6_network(peer, network_size);
}

std::array<std::string, 3> address_networks(const ZV_Endpoint_Both& peer) {
    if (auto v4 = v4_address(peer)) return {*v4, *v4, std::move(*v4)};
    std::array<std::string, 3> networks;
    std::ranges::transform(network_prefixes, networks.begin(),
                           [&](std::size_t prefix_bytes) { return v6_network(peer, prefix_bytes); });
    return networks;
}

} // namespace com::zentravox
