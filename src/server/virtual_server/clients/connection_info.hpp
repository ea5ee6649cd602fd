#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"

// Connection statistics, as clients ask for them. To send or store any, the server must be online.

namespace com::zentravox::server {

/// Sends what the server knows of the target's connection. If the target's own figures are missing, it is asked for
/// them, and the requester gets a second answer when they come.
Error requestConnectionInfo(Server_Context& server, ClientID requester, ClientID target);

/// Stores a client's own figures, and passes them on to those who wait for them.
Error receive_connection_report(Server_Context& server, ClientID client, const ParameterParser& report);

/// Forgets the requests of a client that leaves, and those about it.
void removePendingRequests(Server_Context& server, ClientID client);

/// Sends the totals of the whole server.
Error sendServerConnectionInfo(Server_Context& server, ClientID client);

} // namespace com::zentravox::server
