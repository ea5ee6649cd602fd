#pragma once

#include <string>
#include <vector>

#include "common/packet/endpoint.hpp"

namespace com::zentravox {

/// What to bind when nothing is asked for: "0.0.0.0", and "::" where there is IPv6.
std::vector<std::string> default_bind_addresses();

/// By address, IPv4 first, and then by port.
std::vector<ZV_Endpoint_Both> sorted_endpoints(std::vector<ZV_Endpoint_Both> endpoints);

/// The texts of the addresses, and of address and port, without those that repeat the one before.
std::vector<std::string> to_binding_ips(const std::vector<ZV_Endpoint_Both>& endpoints);
std::vector<std::string> to_binding_endpoints(const std::vector<ZV_Endpoint_Both>& endpoints);

} // namespace com::zentravox
