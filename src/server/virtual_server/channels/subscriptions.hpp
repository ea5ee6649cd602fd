#pragma once

#include <span>

#include "server/virtual_server/core/server_context.hpp"

// A client sees the clients of the channels that it subscribes to.

namespace com::zentravox::server {

/// Skips the channels that are missing or refused. Only if none is left is the last of those errors returned.
Error subscribeChannels(Server_Context& server, ClientID client, std::span<const ChannelID> channels);
Error subscribeAllChannels(Server_Context& server, ClientID client);

/// Skips the client's own channel. If one is missing, nothing changes.
Error unsubscribeChannels(Server_Context& server, ClientID client, std::span<const ChannelID> channels);

} // namespace com::zentravox::server
