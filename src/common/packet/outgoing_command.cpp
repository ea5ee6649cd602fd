/*
 * Builds command packets and fits them to the path's MTU. The constructor appends the text to the
 * header, compress() may shrink an oversized payload, and getPacketSplitList() cuts what is still
 * too large. This order matters, since the fragments are pieces of one compressed stream, and all
 * of it comes before encryption.
 */
#include "common/packet/outgoing_command.hpp"

#include <algorithm>

#include "common/packet/quicklz.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr std::size_t shortest_command = 2;
constexpr std::size_t shortest_fragment = 3;

/// As much as fits, unless that leaves too little for the last fragment.
std::size_t next_piece_size(std::size_t remaining, std::size_t capacity) {
    // With a capacity of 100, 101 remaining bytes split into 98 and 3, while 103 split into 100
    // and 3.
    if (remaining <= capacity) return remaining;
    return remaining - capacity < shortest_fragment ? capacity - (shortest_fragment - 1) : capacity;
}

} // namespace

OutgoingResendingPacket::OutgoingResendingPacket(Role role, Packet_Type type, Byte_View payload,
                                                 std::uint16_t client_id)
    : OutgoingPacket(role, type, client_id, false, payload.size()) {
    if (payload.size() < shortest_command) Log::critical("Command packet too short", "OutPacket");
    if (role == Role::client) set_flag(Packet_Flag::from_client);
    Byte_Writer(m_data).bytes(payload);
}

void OutgoingResendingPacket::compress(bool is_ipv6) {
    if (!needsSplitting(is_ipv6)) return;
    // The header stays uncompressed at the front. The flag is set after the move, so that it lands
    // in the new buffer.
    Bytes compressed = to_bytes(getPacketData().first(getHeaderSize()));
    qlz_compress(payload(), compressed);
    m_data = std::move(compressed);
    set_flag(Packet_Flag::compressed);
}

std::vector<OutgoingResendingPacket> OutgoingResendingPacket::getPacketSplitList(bool is_ipv6) const {
    ZVX_ASSERT(needsSplitting(is_ipv6), "OutPacket");
    ZVX_ASSERT(!hasFragmentFlag(), "OutPacket");
    const std::size_t capacity = get_packet_mtu(is_ipv6) - getHeaderSize();

    std::vector<OutgoingResendingPacket> fragments;
    for (Byte_Reader rest(payload()); !rest.at_end();) {
        fragments.push_back(fragment(rest.take(next_piece_size(rest.remaining(), capacity))));
    }
    // Only the first and last fragments carry the boundary flag. Needing a split means at least
    // two pieces, so these are different packets.
    fragments.front().setFragmentFlag();
    fragments.back().setFragmentFlag();
    // One mark on the first fragment covers the whole stream.
    if (has_flag(Packet_Flag::compressed)) fragments.front().set_flag(Packet_Flag::compressed);
    return fragments;
}

OutgoingResendingPacket OutgoingResendingPacket::fragment(Byte_View piece) const {
    OutgoingResendingPacket fragment(role(), getType(), piece, getClientID());
    // On a client, getClientID() returns the server's connection key, which the constructor has
    // just written as the sender; copying the header restores the real ID. On a server the
    // receiver lives outside the header, so it has to go through the constructor.
    std::copy_n(m_data.begin(), getHeaderSize(), fragment.m_data.begin());
    fragment.clear_flag(Packet_Flag::compressed);
    fragment.setPeerAddr(getPeerAddr());
    fragment.m_initial = m_initial;
    fragment.m_final = m_final;
    return fragment;
}

} // namespace com::zentravox
