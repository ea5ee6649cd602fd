#pragma once

#include <array>
#include <string>

#include "common/packet/endpoint.hpp"

namespace com::zentravox {

/// What limits for each peer address count by, whatever the port: an IPv4 address, or the /64 network of an IPv6
/// address, since one host may hand itself a whole /64. Readable, as "192.0.2.7" or "2001:db8::/64".
std::string address_key(const ZV_Endpoint_Both& peer);

/// The networks that an address belongs to, the widest first and its `address_key` last: for IPv6 its /48, /56 and
/// /64, which one site is often given whole, and for IPv4 the address itself at each step.
std::array<std::string, 3> address_networks(const ZV_Endpoint_Both& peer);

} // namespace com::zentravox
