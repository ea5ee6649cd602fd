#pragma once

#include <string>

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {

/// Delivers a text to a client and back to its sender, to a channel, or to everybody.
/// @param mode    A `TextTarget`.
/// @param target  The client, or the channel. A client can write only to the channel that it is in.
Error sendTextMessage(Server_Context& server, ClientID invoker, std::string text, unsigned mode, std::uint64_t target);

} // namespace com::zentravox::server
