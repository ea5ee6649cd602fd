#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/packet/wire_format.hpp"

namespace com::zentravox {

/// The numbering of one packet type on one connection, in both directions.
class Packet_Ids {
public:
    /// How far a received ID may lie from the latest one.
    static constexpr int window_behind = 0x2000;
    static constexpr int window_ahead = 0x5fff;

    Packet_Number peek_next() const { return m_PacketID + 1; }
    Packet_Number getNextPacketID() { return ++m_PacketID; }

    /// The number that a received ID stands for, unless that would lie before the first.
    std::optional<Packet_Number> number_of(std::uint16_t id) const {
        const Packet_Number number = m_ReceivedPacketID.nearest(id);
        return number.generation() >= 0 ? std::optional(number) : std::nullopt;
    }

    bool is_in_window(std::uint16_t id) const {
        const int distance = m_ReceivedPacketID.distance_to(id);
        return distance >= -window_behind && distance <= window_ahead;
    }

    /// Notes an arrival. `judge(lost, count)` learns, in order, the fate of the IDs that it pushes out of the history.
    template <class Judge>
    void note_received(Packet_Number number, Judge judge) {
        const std::int64_t steps = number - m_ReceivedPacketID;
        for (std::int64_t step = 0; step < std::min<std::int64_t>(steps, history_length); ++step) {
            judge((m_ReceiveHistory >> (history_length - 1) & 1) == 0, 1);
            m_ReceiveHistory <<= 1;
        }
        // All at once, or a peer could buy thousands of steps with each packet.
        if (steps > history_length) judge(true, steps - history_length);
        m_ReceivedPacketID = std::max(m_ReceivedPacketID, number);

        const std::int64_t age = m_ReceivedPacketID - number;
        if (age < history_length) m_ReceiveHistory |= 1U << age;
    }

private:
    /// A packet is not counted as lost until this many newer ones have come.
    static constexpr int history_length = 15;

    Packet_Number m_PacketID;
    Packet_Number m_ReceivedPacketID;
    unsigned m_ReceiveHistory = ~0U; ///< Bit n: the packet n places before the highest has arrived.
};

} // namespace com::zentravox
