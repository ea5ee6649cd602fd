#include "server/webrtc/media/rtp.hpp"

namespace com::zentravox::server::webrtc {
namespace {

// The first byte.
constexpr std::uint8_t version_2 = 0x80;
constexpr std::uint8_t has_padding = 0x20;
constexpr std::uint8_t has_extension = 0x10;
constexpr std::uint8_t csrc_count_mask = 0x0f;

// The second.
constexpr std::uint8_t marker_bit = 0x80;
constexpr std::uint8_t opus_payload_type = 109;

constexpr std::size_t longest_srtp_tag = 10;
constexpr std::size_t largest_opus_frame = 1275;

std::optional<std::uint8_t> read_audio_level(Byte_Reader& packet) {
    constexpr std::uint16_t one_byte_headers = 0xbede;
    constexpr std::uint8_t length_mask = 0x0f;
    constexpr std::uint8_t audio_level = 0x20; // ID 2, with one byte of data

    const auto profile = packet.big_endian<std::uint16_t>();
    Byte_Reader elements(packet.take(word_size * packet.big_endian<std::uint16_t>()));
    std::optional<std::uint8_t> level;
    while (profile == one_byte_headers && !elements.at_end()) {
        const std::uint8_t element = elements.byte();
        if (element == 0) continue;
        const Byte_View data = elements.take((element & length_mask) + 1U);
        if (!elements.ok()) return std::nullopt;
        if (element == audio_level) level = data.front();
    }
    return level;
}

bool is_speech(std::uint8_t audio_level) {
    constexpr std::uint8_t voice_activity = 0x80;
    constexpr std::uint8_t silence = 127;
    return (audio_level & voice_activity) != 0 && audio_level != (voice_activity | silence);
}

/// Only padding up to a word boundary counts as such. If there is more of it than payload, nothing is left.
Byte_View without_padding(Byte_View payload) {
    if (payload.empty() || payload.back() >= word_size) return payload;
    return payload.first(payload.size() - std::min<std::size_t>(payload.back(), payload.size()));
}

} // namespace

std::optional<Packet> build_rtp(const Rtp_Header& header, Byte_View payload) {
    if (rtp_header_size + payload.size() + longest_srtp_tag > largest_datagram) return std::nullopt;
    Packet packet;
    packet.reserve(largest_datagram);
    Byte_Writer(packet)
        .byte(version_2)
        .byte(header.marker ? marker_bit | opus_payload_type : opus_payload_type)
        .big_endian(header.sequence_number)
        .big_endian(header.timestamp)
        .big_endian<std::uint32_t>(header.talker)
        .bytes(payload);
    return packet;
}

std::optional<Rtp_Voice> read_rtp_voice(Byte_View packet) {
    Byte_Reader reader(packet);
    const std::uint8_t flags = reader.byte();
    const int payload_type = reader.byte() & ~marker_bit;
    if (!(flags & version_2) || !(flags & has_extension) || payload_type != opus_payload_type) return std::nullopt;

    const auto sequence_number = reader.big_endian<std::uint16_t>();
    reader.skip(word_size * (2U + (flags & csrc_count_mask))); // the timestamp, the SSRC and the CSRCs
    const auto level = read_audio_level(reader);
    if (!reader.ok() || !level || !is_speech(*level)) return std::nullopt;

    const Byte_View payload = flags & has_padding ? without_padding(reader.take_rest()) : reader.take_rest();
    if (payload.empty() || payload.size() > largest_opus_frame) return std::nullopt;
    return Rtp_Voice{sequence_number, payload};
}

} // namespace com::zentravox::server::webrtc
