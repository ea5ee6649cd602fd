#include "server/webrtc/media/rtcp.hpp"

#include <array>
#include <string>

namespace com::zentravox::server::webrtc {
namespace {

enum Packet_Type : std::uint8_t { sender_report = 200, receiver_report = 201, source_description = 202 };
enum Sdes_Item : std::uint8_t { END, CNAME };

constexpr std::size_t header_size = 4;
constexpr std::size_t srtcp_trailer_size = 14;
constexpr std::size_t largest_compound = largest_datagram - srtcp_trailer_size;

// The first byte of a header.
constexpr std::uint8_t version_mask = 0xc0;
constexpr std::uint8_t version_2 = 0x80;
constexpr std::uint8_t has_padding = 0x20;
constexpr std::uint8_t count_mask = 0x1f;

/// One packet of a compound.
struct Part {
    std::uint8_t flags;
    std::uint8_t type;
    Byte_View body;

    static Part read(Byte_Reader& compound) {
        return {compound.byte(), compound.byte(), compound.take(word_size * compound.big_endian<std::uint16_t>())};
    }

    bool has_version_2() const { return (flags & version_mask) == version_2; }
    bool is_plain() const { return has_version_2() && !(flags & has_padding); }
};

Packet build_part(Packet_Type type, std::size_t count, Byte_View body) {
    Packet part;
    Byte_Writer(part)
        .byte(static_cast<std::uint8_t>(version_2 | count))
        .byte(type)
        .big_endian(static_cast<std::uint16_t>(body.size() / word_size))
        .bytes(body);
    return part;
}

Bytes build_chunk(std::uint16_t alias) {
    const std::string name = std::to_string(alias);
    Bytes chunk;
    Byte_Writer(chunk)
        .big_endian<std::uint32_t>(alias)
        .byte(CNAME)
        .byte(static_cast<std::uint8_t>(name.size()))
        .bytes(bytes_of(name))
        .byte(END);
    chunk.resize(padded_to_word(chunk.size()));
    return chunk;
}

/// Describes as many of the talkers as the compound has room for, and answers how many those were.
std::size_t append_description(Packet& compound, std::span<const Stream_Alias> talkers) {
    Bytes chunks;
    std::size_t count = 0;
    for (; count < std::min<std::size_t>(talkers.size(), count_mask); ++count) {
        const Bytes chunk = build_chunk(talkers[count].alias);
        if (compound.size() + header_size + chunks.size() + chunk.size() > largest_compound) break;
        Byte_Writer(chunks).bytes(chunk);
    }
    if (count != 0) Byte_Writer(compound).bytes(build_part(source_description, count, chunks));
    return count;
}

} // namespace

bool is_rtcp(Byte_View packet) {
    Byte_Reader compound(packet);
    const Part first = Part::read(compound);
    if (!first.is_plain() || (first.type != sender_report && first.type != receiver_report)) return false;
    while (!compound.at_end()) {
        if (!Part::read(compound).has_version_2()) return false;
    }
    return compound.ok();
}

Packet build_sender_report(const Stream_Alias& talker) {
    constexpr std::uint64_t no_wall_clock = 0;
    Bytes body;
    Byte_Writer(body)
        .big_endian<std::uint32_t>(talker.alias)
        .big_endian(no_wall_clock)
        .big_endian(talker.rtp_timestamp)
        .big_endian(talker.packet_count)
        .big_endian(talker.octet_count);
    return build_part(sender_report, 0, body);
}

std::vector<Packet> buildStreamAliasReports(std::span<const Stream_Alias> talkers) {
    std::vector<Packet> compounds;
    for (const Stream_Alias& talker : talkers) {
        const Packet report = build_sender_report(talker);
        if (compounds.empty() || compounds.back().size() + report.size() > largest_compound) compounds.emplace_back();
        Byte_Writer(compounds.back()).bytes(report);
    }
    while (!talkers.empty()) {
        const std::size_t described = append_description(compounds.back(), talkers);
        talkers = talkers.subspan(described);
        // Every compound must begin with a report, if only an empty one.
        if (described == 0) compounds.push_back(build_part(receiver_report, 0, Bytes(word_size)));
    }
    return compounds;
}

std::size_t walk_sdes(Byte_View packets, const Sdes_Visitor& visit) {
    Byte_Reader compound(packets);
    const Part description = Part::read(compound);
    Byte_Reader chunks(description.is_plain() ? description.body : Byte_View());
    for (int left = description.flags & count_mask; left > 0 && !chunks.at_end(); --left) {
        const auto ssrc = chunks.big_endian<std::uint32_t>();
        for (std::uint8_t type = chunks.byte(); type != END; type = chunks.byte()) {
            const Byte_View text = chunks.take(chunks.byte());
            if (chunks.ok()) visit(ssrc, type, text_of(text));
        }
        chunks.skip(chunks.remaining() % word_size);
    }
    return packets.size() - compound.remaining();
}

std::string_view sdes_item_name(std::size_t item_type) {
    static constexpr auto names = std::to_array<std::string_view>(
        {"END", "CNAME", "NAME", "EMAIL", "PHONE", "LOC", "TOOL", "NOTE", "PRIV", "H323.CADDR", "APSI", "RGRP",
         "RtpStreamId", "RepairedRtpStreamId", "CCID", "MID"});
    return item_type < names.size() ? names[item_type] : "UNKNOWN";
}

} // namespace com::zentravox::server::webrtc
