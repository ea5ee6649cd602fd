#pragma once

#include <string>
#include <string_view>

#include <zentravox/types.h>

#include "server/virtual_server/core/server_context.hpp"

// What a client is shown of the server: all channels, and the clients of those it subscribes to.

namespace com::zentravox::server {

/// Why clients come into view, leave it or move within it: the parameters that those notifications begin with.
struct View_Change {
    ChannelID from = 0;
    ChannelID to = 0;
    ReasonID reason = REASON_NONE;
    std::string_view details{}; ///< Further parameters, such as the invoker.

    ParameterBuilder command(std::string_view name) const;
};

/// @param clients  Their announcements, one parameter set each.
ParameterBuilder buildClientEnterView(const View_Change& change, std::string_view clients);

/// The announcements of the channel's clients, without one whose login is still under way.
std::string announced_clients(const Server_Context& server, const Channel& channel);

/// Shows a client those who are in a channel that it has just begun to see, if there are any.
void sendChannelClientList(Server_Context& server, ClientID client, ChannelID channel, std::string_view occupants);

/// Shows a new client the tree: first the way to its channel, and who is there.
void sendChannelList(Server_Context& server, const Client& client);

Error sendChannelDescription(Server_Context& server, ClientID client, ChannelID channel);

/// Sends the properties that clients get of each other only on request.
Error sendClientVariables(Server_Context& server, ClientID requester, ClientID target);

/// Stores the milliseconds since the client was last active in `client_idle_time`, and answers them.
std::uint64_t refreshClientIdleTime(Client& client);

} // namespace com::zentravox::server
