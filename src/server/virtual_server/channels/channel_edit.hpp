#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

namespace com::zentravox::server {

/// An edit that leaves a channel temporary, empty and without a delete delay deletes it.
Error editChannel(Server_Context& server, ClientID invoker, ChannelID channel, const ParameterParser& request,
                  Password_Form password);

/// Edits every channel that does not obey `virtualserver_codec_encryption_mode`.
void applyCodecEncryptionMode(Server_Context& server);

} // namespace com::zentravox::server
