#include "common/net/sort_list.hpp"

#include <algorithm>
#include <vector>

namespace com::zentravox {

void Sort_List::set_last_complete(std::uint16_t id) {
    m_LastCompletePacketID = m_LastCompletePacketID.nearest(id);
    m_SortedPacketList.clear();
    m_scanned = m_LastCompletePacketID;
}

bool Sort_List::add(IncomingResendingPacket packet) {
    const Packet_Number number = m_LastCompletePacketID.nearest(packet.getPacketID());
    return number > m_LastCompletePacketID && m_SortedPacketList.try_emplace(number, std::move(packet)).second;
}

void Sort_List::discard_from(Packet_Number first) {
    m_SortedPacketList.erase(m_SortedPacketList.lower_bound(first), m_SortedPacketList.end());
    m_scanned = m_LastCompletePacketID;
}

std::optional<IncomingResendingPacket> Sort_List::take() {
    while (!m_in_delivery) {
        const auto last = find_end_of_next();
        if (!last) break;
        // A command that turns out corrupt is lost, but must not hold up those behind it.
        if (auto command = remove_next(*last)) {
            m_in_delivery = true;
            return command;
        }
    }
    return std::nullopt;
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

std::optional<IncomingResendingPacket> Sort_List::remove_next(Packet_Number last) {
    const auto take_first = [this] {
        return std::move(m_SortedPacketList.extract(m_SortedPacketList.begin()).mapped());
    };
    const auto count = static_cast<std::size_t>(last - m_LastCompletePacketID);
    m_LastCompletePacketID = last;
    if (count == 1) {
        IncomingResendingPacket command = take_first();
        command.decompress();
        return command;
    }
    std::vector<IncomingResendingPacket> fragments;
    fragments.reserve(count);
    std::generate_n(std::back_inserter(fragments), count, take_first);
    return IncomingResendingPacket::join(std::move(fragments));
}

} // namespace com::zentravox
