#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/packet/endpoint.hpp"

namespace com::zentravox::serverlib {

enum class Address_Kind { any, loopback, link_local, other };

/// Only IPv6 addresses count as link-local.
Address_Kind addressKind(const ZV_Endpoint_Both& address);

using Listen_Endpoint = ZV_Endpoint_Both;

/// Where clients can connect for their transfers.
struct Listen_Endpoints {
    std::uint16_t port = 0;
    std::vector<Listen_Endpoint> endpoints;
};

/// The addresses to offer a client, divided by commas. Empty if it is to use the one at which it reaches the server.
std::string listenAddressesFor(const Listen_Endpoints& listening, const ZV_Endpoint_Both& clientAddress,
                               const ZV_Endpoint_Both& serverAddress);

} // namespace com::zentravox::serverlib
