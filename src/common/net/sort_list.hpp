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

    /// Forgets the waiting packets from this number on.
    void discard_from(Packet_Number first);

    /// The packets of the next command. There are none until `done` has been called for the one before.
    std::vector<IncomingResendingPacket> take();
    void done() { m_CommandInDelivery = false; }

private:
    /// The number of the last packet of the next command, if all its packets are there.
    std::optional<Packet_Number> find_end_of_next();

    std::map<Packet_Number, IncomingResendingPacket> m_SortedPacketList;
    Packet_Number m_LastCompletePacketID;
    Packet_Number m_scanned; ///< How far the fragments of the next command are known to be there without a gap.
    bool m_CommandInDelivery = false;
};

} // namespace com::zentravox
