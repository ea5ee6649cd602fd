#pragma once

#include <vector>

#include "common/packet/incoming_voice.hpp"
#include "server/virtual_server/voice/voice_routes.hpp"

namespace com::zentravox::server {

struct Whisper_Targets {
    std::vector<ClientID> receivers; ///< Each once, without the sender and those who have muted it.
    bool candidates_seen = false;    ///< The whisper names somebody, if only one who has muted the sender.
};

/// Who hears a whisper. The sender's channel must have a route.
Whisper_Targets find_whisper_targets(const VoiceRoutes& routes, const SenderRoute& sender,
                                     const IncomingVoiceWhisperPacket& packet);

} // namespace com::zentravox::server
