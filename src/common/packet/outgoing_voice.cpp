/*
 * Lays out outgoing voice: voice packet ID, talker if sent by a server, codec, optional frame
 * byte, whisper targets, voice data, optional latency byte. The public constructors all pass
 * through one protected constructor that appends these in wire order and sets a flag for each
 * optional byte it writes. A finished packet can then be readdressed with set_send_data(), which
 * patches the buffer in place and so belongs before encryption.
 */
#include "common/packet/outgoing_voice.hpp"

#include <array>

#include "log/log.hpp"

namespace com::zentravox {

namespace {

/// Voice packet ID, talker, codec, frame byte and latency.
constexpr std::size_t most_voice_fields_size = 7;

// Each list's count travels in a single byte.
constexpr std::size_t longest_target_list = 255;

bool needs_frame_byte(const Voice_Content& voice) {
    // A single frame with no codec version to report is implied by leaving the byte out; 0 frames
    // still need it.
    return voice.frames != 1 || (hasVoiceCodecVersion(voice.codec) && voice.codec_version != 0);
}

std::uint8_t frame_byte(const Voice_Content& voice) {
    const std::uint32_t numberVoicePackets = voice.frames;
    ZVX_ASSERT(numberVoicePackets < 256);
    // Without a version the count has the whole byte, up to 255.
    if (!hasVoiceCodecVersion(voice.codec)) return static_cast<std::uint8_t>(numberVoicePackets);
    // With a version, the byte is shared, and either value exceeding its bits would spill into the
    // other or be cut off.
    ZVX_ASSERT(numberVoicePackets <= Voice_Layout::versioned_frames_mask && voice.codec_version < 32);
    return static_cast<std::uint8_t>(voice.codec_version << Voice_Layout::version_shift | numberVoicePackets);
}

Bytes list_targets(std::span<const std::uint64_t> channels, std::span<const std::uint16_t> clients) {
    ZVX_ASSERT(channels.size() <= longest_target_list && clients.size() <= longest_target_list);
    Bytes targets;
    targets.reserve(Voice_Layout::list_counts_size + channels.size_bytes() + clients.size_bytes());
    Byte_Writer writer(targets);
    // Both counts precede both lists, so a reader can find the clients by skipping the channels.
    // Two channels and three clients take 2 + 16 + 6 = 24 bytes.
    writer.byte(static_cast<std::uint8_t>(channels.size())).byte(static_cast<std::uint8_t>(clients.size()));
    for (const auto channel : channels) writer.big_endian(channel);
    for (const auto client : clients) writer.big_endian(client);
    return targets;
}

std::array<std::uint8_t, Voice_Layout::group_targets_size> prepareWhisperHeaderGroupTypeTarget(
    const Whisper_Group& group) {
    std::array<std::uint8_t, Voice_Layout::group_targets_size> targets{group.type, group.target_mode};
    // The target ID takes the eight bytes after type and mode.
    store_big_endian(&targets[2], group.target_id);
    return targets;
}

} // namespace

OutgoingVoicePacket::OutgoingVoicePacket(const Voice_Content& voice, std::uint16_t own_client_id)
    : OutgoingVoicePacket(Role::client, Packet_Type::VOICE, own_client_id, voice, {}, {}) {}

// The receiver becomes the packet's client ID, which a server keeps out of the header, while the
// talker goes into the voice fields. A relayed whisper keeps its type but carries no targets.
OutgoingVoicePacket::OutgoingVoicePacket(const Voice_Content& voice, const Voice_Relay& relay)
    : OutgoingVoicePacket(Role::server, relay.whisper ? Packet_Type::VOICE_WHISPER : Packet_Type::VOICE, relay.receiver,
                          voice, relay, {}) {}

OutgoingVoicePacket::OutgoingVoicePacket(Role role, Packet_Type type, std::uint16_t client_id,
                                         const Voice_Content& voice, Voice_Relay relay, Byte_View targets)
    : OutgoingPacket(role, type, client_id, voice.unencrypted,
                     most_voice_fields_size + targets.size() + voice.data.size()),
      m_relay(relay) {
    prepareGenericVoiceHeader(voice);
    Byte_Writer(m_data).bytes(targets).bytes(voice.data);
    // The latency byte has to stay last, because removing or changing it later works on the end of
    // the buffer.
    if (voice.latency_deviation != no_latency_deviation) {
        set_flag(Packet_Flag::latency_byte);
        m_data.push_back(voice.latency_deviation);
    }
}

void OutgoingVoicePacket::prepareGenericVoiceHeader(const Voice_Content& voice) {
    Byte_Writer writer(m_data);
    writer.big_endian(voice.voice_packet_id);
    if (role() == Role::server) prepareServerSpecificVoiceHeader(m_relay.talker);
    writer.byte(voice.codec);
    if (needs_frame_byte(voice)) {
        // Flag and byte go together; one without the other would shift all that the receiver reads
        // after the codec.
        set_flag(Packet_Flag::frame_byte);
        writer.byte(frame_byte(voice));
    }
}

void OutgoingVoicePacket::prepareServerSpecificVoiceHeader(std::uint16_t talker) {
    Byte_Writer(m_data).big_endian(talker);
}

void OutgoingVoicePacket::removeLatencyDeviation() {
    // Without this check, a second call would cut off voice data.
    if (!has_flag(Packet_Flag::latency_byte)) return;
    clear_flag(Packet_Flag::latency_byte);
    m_data.pop_back();
}

void OutgoingVoicePacket::set_send_data(std::uint16_t client_id, std::uint16_t voice_packet_id,
                                        std::uint8_t latency_deviation) {
    setClientID(client_id);
    // The voice packet ID comes first after the header on either side, so its place does not
    // depend on the optional fields.
    store_big_endian(&m_data[getHeaderSize()], voice_packet_id);
    // The byte can be overwritten or dropped but not added: a packet built without one stays so
    // whatever value is passed, and one that has lost it does not get it back.
    if (latency_deviation == no_latency_deviation) {
        removeLatencyDeviation();
    } else if (has_flag(Packet_Flag::latency_byte)) {
        m_data.back() = latency_deviation;
    }
}

OutgoingVoiceWhisperPacket::OutgoingVoiceWhisperPacket(const Voice_Content& voice, std::uint16_t own_client_id,
                                                       std::span<const std::uint64_t> channels,
                                                       std::span<const std::uint16_t> clients)
    : OutgoingVoicePacket(Role::client, Packet_Type::VOICE_WHISPER, own_client_id, voice, {},
                          list_targets(channels, clients)) {}

OutgoingVoiceWhisperPacket::OutgoingVoiceWhisperPacket(const Voice_Content& voice, std::uint16_t own_client_id,
                                                       const Whisper_Group& group)
    : OutgoingVoicePacket(Role::client, Packet_Type::VOICE_WHISPER, own_client_id, voice, {},
                          prepareWhisperHeaderGroupTypeTarget(group)) {
    // Without this flag the receiver would take the targets for lists and read the type byte as a
    // channel count.
    set_flag(Packet_Flag::group_whisper);
}

} // namespace com::zentravox
