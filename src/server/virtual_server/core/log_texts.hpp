#pragma once

#include <string>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/text/string_helper.hpp"
#include "strings/concat.hpp"

// How log lines name a client and a channel.

namespace com::zentravox::server {

/// Null is the server.
inline std::string clientLogText(const Client* client) {
    if (!client) return "'server'(id:0)";
    return concat(StringHelper::quotestring(client->nickname()), "(id:", client->getClientDBID(), ")");
}

inline std::string channelLogText(const Channel* channel) {
    if (!channel) return "'<error>'(id:<error>)";
    return concat(StringHelper::quotestring(channel->name()), "(id:", channel->getChannelID(), ")");
}

} // namespace com::zentravox::server
