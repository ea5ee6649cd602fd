#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/packet/outgoing_packet.hpp"
#include "common/packet/voice_format.hpp"

namespace com::zentravox {

/// What a server adds to the voice that it relays.
struct Voice_Relay {
    std::uint16_t talker = 0;
    std::uint16_t receiver = 0;
    bool whisper = false;

    /// For transports with a media clock. Neither is part of the datagram.
    std::uint32_t timestamp = 0;
    std::uint16_t burst_marker = 0;
};

/// Voice to send. It holds at most 255 frames, or 7 of a codec that has a version.
class OutgoingVoicePacket : public OutgoingPacket {
public:
    /// From a client.
    OutgoingVoicePacket(const Voice_Content& voice, std::uint16_t own_client_id);

    /// From a server. A relayed whisper carries no targets.
    OutgoingVoicePacket(const Voice_Content& voice, const Voice_Relay& relay);

    /// These read the payload, and so must come before encryption.
    std::uint8_t getCodec() const { return layout().codec(); }
    std::uint32_t getNumberVoicePackets() const { return layout().frames(); }
    Byte_View getVoiceData() const { return layout().data(); }

    /// What a server's packet was built with. getClientID() is the current receiver.
    const Voice_Relay& relay() const { return m_relay; }

    /// For a peer that does not know the latency byte.
    void removeLatencyDeviation();

    /// Readies a client's packet for another connection. A latency needs a packet that was built with one.
    void set_send_data(std::uint16_t client_id, std::uint16_t voice_packet_id, std::uint8_t latency_deviation);

protected:
    OutgoingVoicePacket(Role role, Packet_Type type, std::uint16_t client_id, const Voice_Content& voice,
                        Voice_Relay relay, Byte_View targets);

private:
    Voice_Layout layout() const { return {m_data, role()}; }
    void prepareGenericVoiceHeader(const Voice_Content& voice);
    void prepareServerSpecificVoiceHeader(std::uint16_t talker);

    Voice_Relay m_relay;
};

/// A client's voice for chosen listeners.
class OutgoingVoiceWhisperPacket : public OutgoingVoicePacket {
public:
    /// Each list holds at most 255 IDs.
    OutgoingVoiceWhisperPacket(const Voice_Content& voice, std::uint16_t own_client_id,
                               std::span<const std::uint64_t> channels, std::span<const std::uint16_t> clients);

    OutgoingVoiceWhisperPacket(const Voice_Content& voice, std::uint16_t own_client_id, const Whisper_Group& group);
};

} // namespace com::zentravox
