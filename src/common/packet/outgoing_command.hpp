#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/packet/outgoing_packet.hpp"

namespace com::zentravox {

/// A command to send, or a fragment of one. It is always encrypted, and resent until it is acknowledged.
class OutgoingResendingPacket : public OutgoingPacket {
public:
    /// The text, as long as the packet is neither compressed nor encrypted.
    std::string getCommandString() const { return std::string(text_of(payload())); }

    /// The first and the last command of a connection are given up sooner than the others.
    bool isInitialPacket() const { return m_initial; }
    bool isFinalPacket() const { return m_final; }

    bool hasFragmentFlag() const { return has_flag(Packet_Flag::fragment_boundary); }
    void setFragmentFlag() { set_flag(Packet_Flag::fragment_boundary); }

    /// Compresses a command that exceeds the path's MTU, and leaves any other as it is.
    void compress(bool is_ipv6);

    bool needsSplitting(bool is_ipv6) const { return getPacketSize() > get_packet_mtu(is_ipv6); }

    /// The fragments of a command that needs splitting. They keep its destination and its marks.
    std::vector<OutgoingResendingPacket> getPacketSplitList(bool is_ipv6) const;

protected:
    OutgoingResendingPacket(Role role, Packet_Type type, Byte_View payload, std::uint16_t client_id);

    bool m_initial = false;
    bool m_final = false;

private:
    OutgoingResendingPacket fragment(Byte_View piece) const;
};

class OutgoingCommandPacket : public OutgoingResendingPacket {
public:
    /// @param client_id  A client's own ID; on a server, the receiver's.
    OutgoingCommandPacket(Role role, std::string_view text, std::uint16_t client_id)
        : OutgoingResendingPacket(role, Packet_Type::COMMAND, bytes_of(text), client_id) {}

    /// For a peer without a client ID.
    OutgoingCommandPacket(Role role, std::string_view text, const ZV_Endpoint_Both& peer)
        : OutgoingCommandPacket(role, text, 0) {
        setPeerAddr(peer);
    }

    void makeInitialPacket() { m_initial = true; }

    /// Queueing a final packet begins the end of its connection.
    void makeFinalPacket() { m_final = true; }
};

/// A command of the second, independently ordered stream, which is sent when the first has nothing waiting.
class OutgoingCommandLowPacket : public OutgoingResendingPacket {
public:
    OutgoingCommandLowPacket(Role role, std::string_view text, std::uint16_t client_id)
        : OutgoingResendingPacket(role, Packet_Type::COMMAND_LOW, bytes_of(text), client_id) {}
};

} // namespace com::zentravox
