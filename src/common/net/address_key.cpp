#include "common/net/address_key.hpp"

#include <netinet/in.h>

#include <algorithm>
#include <array>

namespace com::zentravox {
namespace {

constexpr std::array<std::uint8_t, 12> v4_mapped_prefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
constexpr std::size_t network_size = 8;

std::string text_of_address(const auto& address) {
    return ZV_Endpoint_Both(ZV_Endpoint_Both::VT_UDP, reinterpret_cast<const sockaddr*>(&address), sizeof address)
        .get_ip_address();
}

} // namespace

std::string address_key(const ZV_Endpoint_Both& peer) {
    if (!peer.is_v6()) return peer.get_ip_address();
    const Byte_View bytes = peer.address_bytes();
    if (std::ranges::equal(bytes.first(v4_mapped_prefix.size()), v4_mapped_prefix)) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        std::ranges::copy(bytes.subspan(v4_mapped_prefix.size()), reinterpret_cast<std::uint8_t*>(&v4.sin_addr));
        return text_of_address(v4);
    }
    sockaddr_in6 network{};
    network.sin6_family = AF_INET6;
    std::ranges::copy(bytes.first(network_size), network.sin6_addr.s6_addr);
    std::string key = text_of_address(network) + "/64";
    // The same link-local network on two interfaces is two networks.
    if (peer.scope_id() != 0) key += '%' + std::to_string(peer.scope_id());
    return key;
}

} // namespace com::zentravox
