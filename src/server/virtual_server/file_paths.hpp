#pragma once

#include <string>

#include "server/virtual_server/core/server_context.hpp"

// Where the files of a virtual server and of its channels lie. All of these may call the host.

namespace com::zentravox::server {

/// Adds the directory to the name in `location`, and lets the host rewrite both. Client 0 is the server.
Error resolveFilePath(Server_Context& server, ClientID client, ChannelID channel, File_Action action,
                      File_Location& location);

/// The directories of the server and of a channel, which need not exist yet. Empty if the host refuses.
std::string getServerFilePath(Server_Context& server);
std::string channelFilePath(Server_Context& server, ChannelID channel);

/// Makes the directories of the server and all its channels. A channel that gets none is logged, and has no files.
Error createFileTransferDirectory(Server_Context& server);

} // namespace com::zentravox::server
