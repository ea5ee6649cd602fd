#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/properties/property_tables.hpp"
#include "common/properties/variables.hpp"
#include "server/tree/channel_creation_params.hpp"

namespace com::zentravox::server {

/// A virtual server that the host wants created.
struct ZVXVirtualServerCreationParams {
    static constexpr std::uint16_t default_port = 9987;
    static constexpr std::uint32_t default_max_clients = 32;

    std::uint16_t port = default_port;
    std::string addresses = default_address_text();  ///< With commas. An empty text stands for all.
    std::string key_pair{};                          ///< Empty to have one made.
    std::uint32_t max_clients = default_max_clients; ///< 0 leaves it to the properties.
    std::uint64_t server_id = 0;                     ///< 0 to have one assigned.
    std::vector<ZVXChannelCreationParams> channels{};
    Variables properties{registeredVirtualServerVariables()};
};

} // namespace com::zentravox::server
