#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_figures.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/own_client.hpp"
#include "common/packet/incoming_voice.hpp"

namespace com::zentravox::client {

/// Decides whose voice is heard, passes that to the decoders, and keeps track of who is talking.
///
/// Voice that is not to be heard goes on as the end of a transmission, so a talker who was being heard stops cleanly.
class Voice_Receiver {
public:
    Voice_Receiver(Connection_State& state, Command_Sender& sender, Own_Client& own, const Connection_Figures& figures)
        : m_state(state), m_sender(sender), m_own(own), m_figures(figures) {}

    void receive(IncomingVoicePacket& packet);
    void clientStoppedTalking(ClientID client, bool whisper);

    /// Takes effect here at once, whatever becomes of the request to the server.
    Error set_clients_mute(bool mute, std::span<const ClientID> clients, const char* return_code);
    Error processMutedClientDisconnected(const ParameterParser& command);

    Error allowWhispersFrom(ClientID client);
    Error removeFromAllowedWhispersFrom(ClientID client);
    void setWhisperReceiveWhitelist(std::span<const ClientID> clients);
    std::vector<ClientID> getWhisperReceiveWhitelist() const;
    bool isWhisperReceiveWhitelisted(ClientID client) const;

    /// @name Under the handler lock
    /// @{
    bool is_talking(ClientID client) const { return m_talkingClients.contains(client); }
    bool is_muted(ClientID client) const { return m_mutedClients.contains(client); }
    void connection_ended();
    /// @}

private:
    using Talker_Info = DecodeManager::Info_For_Sender_Data_Creation;

    /// The streams of one client that are being played. One may begin before the last has faded.
    struct Talk_Record {
        unsigned& streams(bool whisper) { return whisper ? m_Whispering : m_TalkingNormally; }

        unsigned m_TalkingNormally = 0;
        unsigned m_Whispering = 0;
    };

    std::optional<Talker_Info> screen(IncomingVoicePacket& packet);
    bool is_heard(const IncomingVoicePacket& packet, const Client* talker);
    bool admits_whisper_from(ClientID client);
    bool admits_voice_from(const Client* talker) const;
    bool is_decodable(const IncomingVoicePacket& packet) const;
    void clientStartedTalking(ClientID client, bool whisper);

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    const Connection_Figures& m_figures;

    std::map<ClientID, Talk_Record> m_talkingClients;
    std::set<ClientID> m_mutedClients;
    std::set<ClientID> m_allowed_whisperers;
    bool m_accept_all_whispers = false;

    /// When the host last heard of each whisperer who is not allowed.
    std::map<ClientID, std::uint64_t> m_ignored_whisper_times;
};

} // namespace com::zentravox::client
