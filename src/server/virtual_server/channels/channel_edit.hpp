#pragma once

#include "common/commands/parameter_parser.hpp"
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/start_options.hpp"

namespace com::zentravox::server {

enum class Edit_Extent {
    whole,
    split, ///< One part of a long edit. It is announced only if it changes what the clients' own trees hold.
};

/// An edit that leaves a channel temporary, empty and without a delete delay deletes it.
Error editChannel(Server_Context& server, ClientID invoker, ChannelID channel, const ParameterParser& request,
                  Password_Form password, Edit_Extent extent = Edit_Extent::whole);

/// Edits every channel that does not obey `virtualserver_codec_encryption_mode`.
void applyCodecEncryptionMode(Server_Context& server);

} // namespace com::zentravox::server
