#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "common/packet/incoming_command.hpp"

namespace com::zentravox {

/// Packets by number, from `begin` up to `end` without it.
struct Packet_Run {
    Packet_Number begin;
    Packet_Number end;
};

/// Turns the received packets of one command type into the runs of whole commands, each once and in order.
class Sort_List {
public:
    /// When the sender may learn that a packet is here.
    enum class Acknowledgement : std::uint8_t {
        on_arrival, ///< At once, and each copy again.
        /// A packet that ends a command once that command, and so all before it, has been handed over; one that does
        /// not, as soon as that is known. So a sender that has every packet acknowledged knows that all its commands
        /// have been handed over, and a command longer than the sender's window still comes whole.
        on_hand_over,
    };

    /// @param largest_command      In payload bytes. A split command that grows past it, or that fills the receive
    ///                             window without its end, is discarded as it arrives.
    /// @param most_held_in_delivery In bytes of memory: how much may wait here while a command is being handed over.
    /// @param most_kept_beyond_payload In bytes of memory: what the fragments of one split command may cost beyond
    ///                             their payload, their headers and bookkeeping. Past it, it is discarded too: a peer
    ///                             could otherwise pin many times its payload in the smallest fragments.
    explicit Sort_List(std::size_t largest_command = std::numeric_limits<std::size_t>::max(),
                       std::size_t most_held_in_delivery = std::numeric_limits<std::size_t>::max(),
                       std::size_t most_kept_beyond_payload = std::numeric_limits<std::size_t>::max(),
                       Acknowledgement acknowledgement = Acknowledgement::on_arrival)
        : m_largest_command(largest_command),
          m_most_held_in_delivery(most_held_in_delivery),
          m_most_kept_beyond_payload(most_kept_beyond_payload),
          m_acknowledgement(acknowledgement) {}

    Packet_Number getLastCompletePacketID() const { return m_LastCompletePacketID; }
    void set_last_complete(std::uint16_t id);

    /// False for a packet that it has, or has had.
    bool add(IncomingResendingPacket packet);
    /// Whether a packet with this ID is here, or has been delivered.
    bool has_had(std::uint16_t id) const {
        const Packet_Number number = m_LastCompletePacketID.nearest(id);
        return number <= m_LastCompletePacketID || m_SortedPacketList.contains(number);
    }

    /// Whether a packet with this ID may wait here: at most `window` IDs past the first one that is missing, as far as
    /// a sender gets that never has more than `window` packets unacknowledged. While a command is being handed over,
    /// such a sender goes on for as long as those behind it are acknowledged, so then what waits here is also bounded
    /// by its bytes.
    bool is_within_reach(std::uint16_t id, std::int64_t window) const;

    /// Forgets the waiting packets from this number on.
    void discard_from(Packet_Number first);

    /// The packets of the next command. There are none until `done` has been called for the one before.
    std::vector<IncomingResendingPacket> take();
    void done() { m_CommandInDelivery = false; }

    /// Whether a command too large to take has been discarded since the last call.
    bool take_discarded() { return std::exchange(m_discarded, false); }

    /// Whether the packet with this ID, which has just been added or has come again, may be acknowledged now.
    bool may_acknowledge(std::uint16_t id) const {
        return m_acknowledgement == Acknowledgement::on_arrival ||
               m_LastCompletePacketID.nearest(id) <= acknowledgeable_through();
    }
    /// Those that may be acknowledged since the last call, when they are not at once. All of them are here, or have
    /// been.
    Packet_Run take_acknowledgeable();

private:
    /// The number of the last packet of the next command, if all its packets are there.
    std::optional<Packet_Number> find_end_of_next();
    std::vector<IncomingResendingPacket> hand_over(Packet_Number last);
    void extend_received_through();
    /// Forgets the fragments of the next command that are here, and those of it that come later.
    void discard_next();
    void drop_rest_of_discarded();
    bool fills_receive_window() const;
    IncomingResendingPacket extract_first();
    Packet_Number acknowledgeable_through() const {
        // Those that the scan has passed do not end the next command; the one in delivery ends at the last complete.
        return m_CommandInDelivery ? m_LastCompletePacketID + -1 : m_scanned;
    }
    void rescan() {
        m_scanned = m_LastCompletePacketID;
        m_scanned_bytes = 0;
        m_scanned_keeping = 0;
    }

    std::map<Packet_Number, IncomingResendingPacket> m_SortedPacketList;
    Packet_Number m_LastCompletePacketID;
    Packet_Number m_received_through; ///< All packets after the last complete one are here up to this one.
    Packet_Number m_scanned;         ///< How far the fragments of the next command are known to be there without a gap.
    std::size_t m_scanned_bytes = 0; ///< Their payload.
    std::size_t m_scanned_keeping = 0; ///< What they cost beyond it: their headers and bookkeeping.
    std::size_t m_held_bytes = 0;      ///< The memory that the waiting packets take.
    const std::size_t m_largest_command;
    const std::size_t m_most_held_in_delivery;
    const std::size_t m_most_kept_beyond_payload;
    const Acknowledgement m_acknowledgement;
    Packet_Number m_acknowledged; ///< Up to here all have been given out by `take_acknowledgeable`.
    bool m_CommandInDelivery = false;
    bool m_dropping = false; ///< The next packets are the rest of a discarded command.
    bool m_discarded = false;
};

} // namespace com::zentravox
