#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

enum class Update_Rights {
    client,     ///< What a client may change of itself. The host's edits are held to the same.
    privileged, ///< The server's own consequences of a channel edit. The host is not asked.
};

/// Changes properties of a client, and tells those who see it.
Error clientUpdateLocked(Server_Context& server, ClientID client, const ParameterParser& request, Update_Rights rights);

} // namespace com::zentravox::server
