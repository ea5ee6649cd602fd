#include "common/net/sort_list.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox {

void Sort_List::set_last_complete(std::uint16_t id) {
    m_LastCompletePacketID = m_LastCompletePacketID.nearest(id);
    m_SortedPacketList.clear();
    m_received_through = m_LastCompletePacketID;
    m_scanned = m_LastCompletePacketID;
}

bool Sort_List::add(IncomingResendingPacket packet) {
    const Packet_Number number = m_LastCompletePacketID.nearest(packet.getPacketID());
    if (number <= m_LastCompletePacketID || !m_SortedPacketList.try_emplace(number, std::move(packet)).second) {
        return false;
    }
    extend_received_through();
    return true;
}

bool Sort_List::is_within_reach(std::uint16_t id, std::int64_t window, std::int64_t longest_command) const {
    const Packet_Number start = m_CommandInDelivery
                                    ? m_LastCompletePacketID
                                    : std::min(m_received_through, m_LastCompletePacketID + longest_command);
    return m_LastCompletePacketID.nearest(id) - start <= window;
}

void Sort_List::discard_from(Packet_Number first) {
    m_SortedPacketList.erase(m_SortedPacketList.lower_bound(first), m_SortedPacketList.end());
    m_received_through = m_LastCompletePacketID;
    extend_received_through();
    m_scanned = m_LastCompletePacketID;
}

void Sort_List::extend_received_through() {
    while (m_SortedPacketList.contains(m_received_through + 1)) ++m_received_through;
}

std::vector<IncomingResendingPacket> Sort_List::take() {
    const auto last = m_CommandInDelivery ? std::nullopt : find_end_of_next();
    if (!last) return {};
    std::vector<IncomingResendingPacket> packets;
    packets.reserve(static_cast<std::size_t>(*last - m_LastCompletePacketID));
    for (; m_LastCompletePacketID < *last; ++m_LastCompletePacketID) {
        packets.push_back(std::move(m_SortedPacketList.extract(m_SortedPacketList.begin()).mapped()));
    }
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
    }
    return std::nullopt;
}

} // namespace com::zentravox
