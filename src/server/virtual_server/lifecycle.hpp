#pragma once

#include <string_view>

#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

// Unlike the other operations, these two take the server lock themselves.

namespace com::zentravox::server {

/// Nothing is undone after a failure; `stop_server` does that.
Error start_server(Server_Context& server, net::Transport_Owner& front, Start_Options options);

/// Call it once, and without the lock.
void stop_server(Server_Context& server, std::string_view reason);

} // namespace com::zentravox::server
