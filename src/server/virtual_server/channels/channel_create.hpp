#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

namespace com::zentravox::server {

struct Create_Request {
    const ParameterParser& properties;
    Password_Form password = Password_Form::plain;
    ChannelID parent = 0;
    ChannelID id = 0; ///< 0 for the smallest that is free.
};

/// A client that creates a temporary channel is moved into it. If that fails, its error is returned, although the
/// channel exists and `created` is set.
Error createChannel(Server_Context& server, ClientID invoker, const Create_Request& request, ChannelID& created);

/// For a server that starts without one. Nobody is told.
Error createDefaultChannel(Server_Context& server);

} // namespace com::zentravox::server
