#pragma once

#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

namespace com::zentravox::server {

/// Loads the server's key pairs from its properties, makes those that are missing, and readies the handshake.
Error setupKeys(Server_Context& server, const Start_Options& options);

/// Gives the transport the ciphers of `virtualserver_encryption_ciphers`.
void apply_encryption_ciphers(Server_Context& server);

} // namespace com::zentravox::server
