#pragma once

#include <cstdint>

namespace com::zentravox {

/// What a sender report tells a web client of one talker in its channel.
struct Stream_Alias {
    std::uint16_t alias = 0; ///< The talker's client ID.
    std::uint32_t rtp_timestamp = 0;
    std::uint32_t packet_count = 0;
    std::uint32_t octet_count = 0;
};

} // namespace com::zentravox
