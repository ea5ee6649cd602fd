#pragma once

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// Moves a channel, with all below it, under `parent` (0 for the top level) and after the sibling `order`.
/// Temporary channels that this leaves empty are deleted.
Error moveChannel(Server_Context& server, ClientID invoker, ChannelID channel, ChannelID parent, ChannelID order);

} // namespace com::zentravox::server
