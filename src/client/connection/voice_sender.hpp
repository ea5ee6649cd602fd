#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "client/connection/connection_figures.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/own_client.hpp"
#include "common/packet/voice_format.hpp"

namespace com::zentravox::client {

/// Decides whether captured sound becomes voice, and sends that to the channel, to whisper targets, or back into the
/// own playback. A transmission keeps its target: a new one takes effect between two.
class Voice_Sender {
public:
    static constexpr std::size_t max_whisper_targets = 64; ///< Of each kind.

    Voice_Sender(Connection_State& state, Own_Client& own, const Connection_Figures& figures)
        : m_state(state), m_own(own), m_figures(figures) {}

    Error setWhisperList(std::span<const ChannelID> channels, std::span<const ClientID> clients, bool clear);
    Error setGroupWhisperTarget(const Whisper_Group& group);
    void setLocalTestMode(LocalTestMode mode);
    bool getLocalTestMode() const;

    /// These three run for the capture side. See `I_Connection_Audio`.
    audio::Voice_Generation_State should_generate_voice_data(bool talking);
    Error sendSoundPacket(Byte_View frame, CodecType codec);
    void talkStatusChanged(TalkStatus status);

private:
    enum Talk_Target { OWN_CHANNEL, WHISPER_LIST, WHISPER_GROUP };

    struct Talk_Settings {
        Talk_Target m_talkTarget = OWN_CHANNEL;
        std::vector<ChannelID> channels;
        std::vector<ClientID> clients;
        Whisper_Group group;
    };

    bool take_over_talk_settings(bool talking);
    bool may_talk_in_own_channel() const;
    void sendSoundPacketWorker(Byte_View frame, CodecType codec);
    void send_to_target(const Voice_Content& voice);
    std::uint8_t next_latency_byte();
    void loop_back(Handler_Lock lock, Byte_View frame, CodecType codec);

    Connection_State& m_state;
    Own_Client& m_own;
    const Connection_Figures& m_figures;

    Talk_Settings m_CurrentTalkSettings;
    Talk_Settings m_pending_talk_settings;
    bool m_talk_settings_changed = false;
    bool m_switch_after_packet = false;
    LocalTestMode m_local_test_mode = LOCAL_TEST_OFF;

    bool m_sending = false; ///< The last frame held voice, so an empty one has a transmission to end.
    std::uint16_t m_voice_packet_id = 1;
    std::uint16_t m_loopback_packet_id = 1;
    unsigned m_latency_samples = 0; ///< In this talk spurt.
};

} // namespace com::zentravox::client
