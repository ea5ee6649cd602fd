#pragma once

#include <span>

#include "server/virtual_server/core/server_context.hpp"

// Who hears whom, beyond sharing a channel.

namespace com::zentravox::server {

/// The client is told of each target that is no longer there.
Error clientMute(Server_Context& server, ClientID client, std::span<const ClientID> targets);
Error clientUnmute(Server_Context& server, ClientID client, std::span<const ClientID> targets);

/// Tells a client to whom it is to whisper. The server keeps no list: each whisper names its own targets.
Error sendWhisperList(Server_Context& server, ClientID invoker, ClientID whisperer, std::span<const ChannelID> channels,
                      std::span<const ClientID> clients);

/// Tells those who have muted a client that it is leaving, so that they do not mute the next with its ID.
void release_muters(Server_Context& server, const Client& leaving);

/// Has a web client's transport report how much the others in its channel have said.
void processSenderReport(Server_Context& server, ClientID client);

} // namespace com::zentravox::server
