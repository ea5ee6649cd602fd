#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "server/virtual_server/core/server_context.hpp"

// The ways in which a client leaves its channel against its will, or leaves the server. Removing a client that is
// already on its way out gives `invalid_client_id`.

namespace com::zentravox::server {

struct Kick_Request {
    std::span<const ClientID> clients;
    std::string reason;
    bool continue_on_error = false; ///< Skip those who cannot be kicked. Otherwise the first of them ends the list.
};

/// Sends clients back to the default channel.
Error kickClientsFromChannel(Server_Context& server, ClientID invoker, const Kick_Request& request);
Error kickClientFromServer(Server_Context& server, ClientID invoker, const Kick_Request& request);

/// The client leaves by itself, with a parting message or without giving any reason.
Error clientDisconnect(Server_Context& server, ClientID client, const std::optional<std::string>& message);

/// @param immediate  The connection is already gone, so the client itself is not told.
void clientConnectionLost(Server_Context& server, ClientID client, bool immediate);

/// Takes back a login that failed half-way.
void abandon_login(Server_Context& server, ClientID client);

/// Removes all clients of a server that stops. Each is told only of itself.
void dismiss_all_clients(Server_Context& server, std::string_view reason);

} // namespace com::zentravox::server
