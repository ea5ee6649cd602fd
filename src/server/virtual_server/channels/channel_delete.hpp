#pragma once

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// What becomes of the clients in channels that are to be deleted.
enum class Occupants {
    stay, ///< Their channel then stays too, and the deletion stops there.
    kick, ///< They go to the default channel.
};

/// Deletes a channel and all below it, children first. If that stops part-way, what is gone by then is announced and
/// the error returned.
Error deleteChannel(Server_Context& server, ClientID invoker, ChannelID channel, Occupants occupants);

inline constexpr ChannelID whole_tree = 0;

/// Deletes the empty temporary channels whose delete delay is over: for a top-level channel just that one, and for any
/// other those of its top-level ancestor's subtree.
void deleteEmptyTemporaryChannels(Server_Context& server, ChannelID around);

/// They last until the server starts again.
void deleteSemiPermanentChannels(Server_Context& server);

} // namespace com::zentravox::server
