#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/packet/incoming_packet.hpp"
#include "common/packet/voice_format.hpp"

namespace com::zentravox {

/// A received voice or whisper packet. Its accessors step over a whisper's targets, so a whisper may be copied into
/// this class and decoded like any other voice.
class IncomingVoicePacket : public IncomingPacket {
public:
    using IncomingPacket::IncomingPacket;
    explicit IncomingVoicePacket(IncomingPacket packet) : IncomingPacket(std::move(packet)) {}

    static constexpr std::size_t getHeaderSizeStatic() { return Voice_Layout::fixed_header_size; }

    /// All that precedes the voice data.
    std::size_t getHeaderSize() const { return layout().data_offset(); }

    bool is_whisper() const { return getType() == Packet_Type::VOICE_WHISPER; }
    std::uint8_t getCodec() const { return layout().codec(); }
    std::uint32_t getCodecVersion() const { return layout().codec_version(); }

    /// The number of frames in the voice data.
    std::uint32_t getNumberVoicePackets() const { return layout().frames(); }

    /// no_latency_deviation when the packet carries none.
    std::uint8_t getLatencyDeviation() const { return layout().latency_deviation(); }

    Byte_View getVoiceData() const { return layout().data(); }
    std::size_t getVoiceDataSize() const { return getVoiceData().size(); }

    /// The voice packet ID.
    std::uint16_t getVoiceDataFromChunkID() const { return u16_at(IncomingPacket::getHeaderSize()); }

    /// The talker.
    std::uint16_t getVoiceDataFromClientID() const;

    /// All of the above, as a relayed copy needs it. The data stays this packet's.
    Voice_Content content() const;

    /// Removes the voice data, which makes this the last packet of a transmission.
    void forceToEndOfTransmission();

protected:
    Voice_Layout layout() const { return {m_data, peer_of(role())}; }
};

/// A whisper. Only on its way to the server does it carry targets.
class IncomingVoiceWhisperPacket : public IncomingVoicePacket {
public:
    using IncomingVoicePacket::IncomingVoicePacket;

    /// Whether the decrypted packet is long enough for the targets that it announces.
    bool isValidPacket() const { return layout().holds_targets(); }

    /// True for lists of channels and clients, false for a group. The readers of the other form must not be called.
    bool isChannelClientTarget() const { return !has_flag(Packet_Flag::group_whisper); }

    std::size_t getWhisperChannelListSize() const;
    std::size_t getWhisperClientListSize() const;
    std::vector<std::uint64_t> getWhisperChannelList() const;
    std::vector<std::uint16_t> getWhisperClientList() const;

    std::uint8_t getWhisperGroupWhisperType() const { return group().type; }
    std::uint8_t getWhisperGroupWhisperTargetMode() const { return group().target_mode; }
    std::uint64_t getWhisperGroupID() const { return group().target_id; }

private:
    Byte_Reader lists() const;
    Whisper_Group group() const;
};

/// One frame as a packet from the server that never travelled: from talker 0, without frame and latency bytes.
class FakeIncomingVoicePacket : public IncomingVoicePacket {
public:
    FakeIncomingVoicePacket(Byte_View frame, std::uint16_t voice_packet_id, std::uint8_t codec);
};

} // namespace com::zentravox
