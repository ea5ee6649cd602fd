#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// Changes the server's own properties, which only the host does. A refusal changes nothing.
Error editVirtualServer(Server_Context& server, const ParameterParser& request);

/// Sends a client the properties that it gets only on request.
Error notifyServerUpdated(Server_Context& server, ClientID client);

/// Gives voice routing its copy of `virtualserver_min_clients_in_channel_before_forced_silence`.
void apply_forced_silence_limit(Server_Context& server);

} // namespace com::zentravox::server
