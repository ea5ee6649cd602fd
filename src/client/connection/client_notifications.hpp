#pragma once

#include "client/connection/connection_state.hpp"
#include "client/connection/integrations.hpp"
#include "client/connection/own_client.hpp"
#include "client/connection/playback_binding.hpp"
#include "client/connection/voice_sender.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// What the server tells of clients, apart from their moves.
class Client_Notifications {
public:
    Client_Notifications(Connection_State& state, Own_Client& own, Voice_Sender& voice, Playback_Binding& playback,
                         Integrations& integrations)
        : m_state(state), m_own(own), m_voice(voice), m_playback(playback), m_integrations(integrations) {}

    Error processClientUpdated(const ParameterParser& command);
    Error processClientIDs(const ParameterParser& command);
    Error processClientSetWhisperList(const ParameterParser& command);

    /// The host has no callback for a poke, so it is only checked.
    Error processClientPoke(const ParameterParser& command);

private:
    Error failed_update(Error error) const;
    void adopt_own_properties(const Client& mirrored);

    Connection_State& m_state;
    Own_Client& m_own;
    Voice_Sender& m_voice;
    Playback_Binding& m_playback;
    Integrations& m_integrations;
};

} // namespace com::zentravox::client
