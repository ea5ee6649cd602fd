#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"

// From `clientinit` to a client that everybody knows. A refusal leaves nothing behind; it is `ok_0x0004` if the client
// has already been told of it.

namespace com::zentravox::server {

Error processClientInit(Server_Context& server, net::Login_Connection& connection, const ParameterParser& command);

/// For a web client, whose transmission must have a logged-in session at the endpoint.
Error processClientInit(Server_Context& server, const ZV_Endpoint_Both& endpoint, TransmissionReceiveBase& transmission,
                        const ParameterParser& command);

} // namespace com::zentravox::server
