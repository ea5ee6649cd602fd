#pragma once

#include <cstdint>
#include <string>

#include "client/connection/host_events.hpp"
#include "client/connection/notification_reading.hpp"

namespace com::zentravox::client {

/// What a notification says of all the clients that it moves.
struct Client_Move {
    /// Reads all but the visibility, which is the command's name.
    Error read(const ParameterParser& command);

    /// Posts the callback that the reason calls for. False if there is no such reason.
    bool report(const Host_Events& events, ClientID client, ChannelID old_channel) const;

    /// Whether the reason goes with the rest. The move can be followed either way.
    bool is_consistent(bool is_own_client) const;

    /// With which the connection ends, if the own client leaves like this.
    Error ending() const;

    Visibility visibility;
    ChannelID from = 0; ///< Not told of a client that stays in view.
    ChannelID to = 0;
    std::uint16_t reason = REASON_NONE;
    InvokerData invoker{};
    std::string message{};
};

} // namespace com::zentravox::client
