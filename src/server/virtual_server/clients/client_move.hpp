#pragma once

#include <span>
#include <string>

#include <zentravox/types.h>

#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {

struct Move_Request {
    std::span<const ClientID> clients; ///< None stands for the invoker, moving itself.
    ChannelID target = 0;
    std::string password{};
    bool continue_on_error = false; ///< Leave out those who cannot move. Otherwise the first refusal moves nobody.
};

/// Moves clients into a channel. Whoever sees only the old channel, only the new one or both is told that they leave,
/// enter or move. Temporary channels that this leaves empty are deleted.
Error clientMove(Server_Context& server, ClientID invoker, const Move_Request& request);

/// Tells the host of the client's last move, if that is still to do. While it hears of one of several who have moved
/// together, it may move or remove another: this comes first then, so that each client's events keep their order.
void report_move(Server_Context& server, ClientID client);

/// The move of a kick, which the host has already allowed.
Error kick_to_default_channel(Server_Context& server, const Invoker& invoker, ClientID client,
                              const std::string& reason);

} // namespace com::zentravox::server
