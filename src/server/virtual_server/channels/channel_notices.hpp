#pragma once

#include <zentravox/types.h>

#include "server/virtual_server/core/invoker.hpp"

// What creating and editing a channel both may have to tell everybody.

namespace com::zentravox::server {

/// The description itself is sent only to those who ask for it.
inline void notifyChannelDescriptionChanged(Server_Context& server, ChannelID channel) {
    server.notify.everyone(ParameterBuilder("notifychanneldescriptionchanged").add("cid", channel));
}

/// Tells that `former_default` has lost its mark, if it has.
inline void notify_change_of_default(Server_Context& server, const Invoker& invoker, const Channel& former_default,
                                     ReasonID reason) {
    if (server.tree->getDefaultChannel() == &former_default) return;
    server.notify.everyone(ParameterBuilder("notifychanneledited")
                               .add("cid", former_default.getChannelID())
                               .add("channel_flag_default", false)
                               .add("reasonid", reason)
                               .insertPlainString(invoker.parameters()));
}

} // namespace com::zentravox::server
