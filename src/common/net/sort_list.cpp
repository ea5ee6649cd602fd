#include "common/net/sort_list.hpp"

#include <algorithm>
#include <utility>

#include "common/net/packet_ids.hpp"

namespace com::zentravox {

namespace {

/// What a waiting packet costs beyond its bytes: its node in the map, and the heap's share of its two blocks.
constexpr std::size_t bookkeeping =
    sizeof(std::pair<const Packet_Number, IncomingResendingPacket>) + 4 * sizeof(void*) + 2 * 2 * sizeof(void*);

std::size_t held_size(const IncomingResendingPacket& packet) {
    return packet.getPacketSize() + bookkeeping;
}

} // namespace

void Sort_List::set_last_complete(std::uint16_t id) {
    m_LastCompletePacketID = m_LastCompletePacketID.nearest(id);
    m_SortedPacketList.clear();
    m_held_bytes = 0;
    m_received_through = m_LastCompletePacketID;
    m_dropping = false;
    rescan();
    m_acknowledged = m_LastCompletePacketID;
}

bool Sort_List::add(IncomingResendingPacket packet) {
    const Packet_Number number = m_LastCompletePacketID.nearest(packet.getPacketID());
    const std::size_t size = held_size(packet);
    if (number <= m_LastCompletePacketID || !m_SortedPacketList.try_emplace(number, std::move(packet)).second) {
        return false;
    }
    m_held_bytes += size;
    extend_received_through();
    return true;
}

bool Sort_List::is_within_reach(std::uint16_t id, std::int64_t window) const {
    const std::int64_t ahead = m_LastCompletePacketID.nearest(id) - m_received_through;
    // It is here, or has been delivered, and only needs its acknowledgement again.
    if (ahead <= 0) return true;
    return ahead <= window && !(m_CommandInDelivery && m_held_bytes >= m_most_held_in_delivery);
}

void Sort_List::discard_from(Packet_Number first) {
    for (auto entry = m_SortedPacketList.lower_bound(first); entry != m_SortedPacketList.end();) {
        m_held_bytes -= held_size(entry->second);
        entry = m_SortedPacketList.erase(entry);
    }
    m_received_through = m_LastCompletePacketID;
    extend_received_through();
    rescan();
    // Should any of them have been acknowledged, the next that come in their place are too.
    m_acknowledged = std::min(m_acknowledged, acknowledgeable_through());
}

void Sort_List::extend_received_through() {
    while (m_SortedPacketList.contains(m_received_through + 1)) ++m_received_through;
}

std::vector<IncomingResendingPacket> Sort_List::take() {
    if (m_CommandInDelivery) return {};
    for (;;) {
        drop_rest_of_discarded();
        if (m_dropping) return {};
        if (const auto last = find_end_of_next()) return hand_over(*last);
        // Its fragments would wait here for ever, and the sender of the rest for their acknowledgement.
        if (m_scanned_bytes <= m_largest_command && m_scanned_keeping <= m_most_kept_beyond_payload &&
            !fills_receive_window()) {
            return {};
        }
        discard_next();
    }
}

Packet_Run Sort_List::take_acknowledgeable() {
    if (m_acknowledgement == Acknowledgement::on_arrival) return {};
    const Packet_Number through = acknowledgeable_through();
    if (through <= m_acknowledged) return {};
    return {std::exchange(m_acknowledged, through) + 1, through + 1};
}

bool Sort_List::fills_receive_window() const {
    // Nothing further can arrive before its end does.
    return m_scanned - m_LastCompletePacketID >= Packet_Ids::window_ahead;
}

std::vector<IncomingResendingPacket> Sort_List::hand_over(Packet_Number last) {
    std::vector<IncomingResendingPacket> packets;
    packets.reserve(static_cast<std::size_t>(last - m_LastCompletePacketID));
    for (; m_LastCompletePacketID < last; ++m_LastCompletePacketID) packets.push_back(extract_first());
    rescan();
    m_CommandInDelivery = true;
    return packets;
}

std::optional<Packet_Number> Sort_List::find_end_of_next() {
    const Packet_Number first = m_LastCompletePacketID + 1;
    for (auto entry = m_SortedPacketList.upper_bound(m_scanned); entry != m_SortedPacketList.end(); ++entry) {
        const auto& [number, packet] = *entry;
        if (number != m_scanned + 1) break;
        m_scanned = number;
        // The flag marks both ends of a split command, so a first packet without it is a whole command.
        if (packet.hasFragmentFlag() != (number == first)) return number;
        m_scanned_bytes += packet.payload().size();
        m_scanned_keeping += held_size(packet) - packet.payload().size();
    }
    return std::nullopt;
}

void Sort_List::discard_next() {
    while (!m_SortedPacketList.empty() && m_SortedPacketList.begin()->first <= m_scanned) extract_first();
    m_LastCompletePacketID = m_scanned;
    rescan();
    m_dropping = true;
    m_discarded = true;
}

void Sort_List::drop_rest_of_discarded() {
    while (m_dropping && !m_SortedPacketList.empty() &&
           m_SortedPacketList.begin()->first == m_LastCompletePacketID + 1) {
        // Only the last fragment of a command is flagged again.
        m_dropping = !extract_first().hasFragmentFlag();
        ++m_LastCompletePacketID;
        rescan();
    }
}

IncomingResendingPacket Sort_List::extract_first() {
    IncomingResendingPacket packet = std::move(m_SortedPacketList.extract(m_SortedPacketList.begin()).mapped());
    m_held_bytes -= held_size(packet);
    return packet;
}

} // namespace com::zentravox
