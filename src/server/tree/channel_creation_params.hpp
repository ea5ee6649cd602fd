#pragma once

#include "common/chanclients/ids.hpp"
#include "common/properties/property_tables.hpp"
#include "common/properties/variables.hpp"

namespace com::zentravox::server {

/// A channel that the host wants created.
struct ZVXChannelCreationParams {
    ChannelID parent_id = 0;  ///< 0 for the top level.
    ChannelID channel_id = 0; ///< 0 to have one assigned.
    Variables properties{registeredChannelVariables()};
};

} // namespace com::zentravox::server
