#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "common/packet/incoming_command.hpp"

namespace com::zentravox {

/// Turns the received packets of one command type into the runs of whole commands, each once and in order.
class Sort_List {
public:
    Packet_Number getLastCompletePacketID() const { return m_LastCompletePacketID; }
    void set_last_complete(std::uint16_t id);

    /// False for a packet that it has, or has had.
    bool add(IncomingResendingPacket packet);

    /// Whether a packet with this ID may wait here: at most `window` IDs past the first one that is missing, as far as
    /// a sender gets that never has more than `window` packets unacknowledged. A command that is still arriving counts
    /// only as far as the longest one, in packets, reaches. While a command is being handed over, those behind it are
    /// acknowledged and let the sender get further, so the window then starts at the next one.
    bool is_within_reach(std::uint16_t id, std::int64_t window, std::int64_t longest_command) const;

    /// Forgets the waiting packets from this number on.
    void discard_from(Packet_Number first);

    /// The packets of the next command. There are none until `done` has been called for the one before.
    std::vector<IncomingResendingPacket> take();
    void done() { m_CommandInDelivery = false; }

private:
    /// The number of the last packet of the next command, if all its packets are there.
    std::optional<Packet_Number> find_end_of_next();
    void extend_received_through();

    std::map<Packet_Number, IncomingResendingPacket> m_SortedPacketList;
    Packet_Number m_LastCompletePacketID;
    Packet_Number m_received_through; ///< All packets after the last complete one are here up to this one.
    Packet_Number m_scanned; ///< How far the fragments of the next command are known to be there without a gap.
    bool m_CommandInDelivery = false;
};

} // namespace com::zentravox
