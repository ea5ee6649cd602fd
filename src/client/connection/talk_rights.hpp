#pragma once

#include <zentravox/properties.h>

#include "common/properties/variables.hpp"

namespace com::zentravox::client {

/// Whether a client may be heard in a channel.
inline bool has_talk_power(const Variables& client, const Variables& channel) {
    return client.getVariableAsBool(CLIENT_IS_TALKER) ||
           client.getVariableAsInt(CLIENT_TALK_POWER) >= channel.getVariableAsInt(CHANNEL_NEEDED_TALK_POWER);
}

/// Whether a client is there to talk, its input mute aside.
inline bool is_at_microphone(const Variables& client) {
    return client.getVariableAsBool(CLIENT_INPUT_HARDWARE) && !client.getVariableAsBool(CLIENT_AWAY) &&
           !client.getVariableAsBool(CLIENT_OUTPUT_MUTED);
}

/// Whether a client's own settings say that it sends no voice.
inline bool is_silent(const Variables& client) {
    return !is_at_microphone(client) || client.getVariableAsBool(CLIENT_INPUT_MUTED);
}

} // namespace com::zentravox::client
