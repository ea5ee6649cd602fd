#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/packet/incoming_packet.hpp"
#include "common/packet/quicklz.hpp"

namespace com::zentravox {

/// A received COMMAND or COMMAND_LOW packet: a whole command, or a fragment of one.
class IncomingResendingPacket : public IncomingPacket {
public:
    using IncomingPacket::IncomingPacket;
    explicit IncomingResendingPacket(IncomingPacket packet) : IncomingPacket(std::move(packet)) {}

    /// The command that the fragments hold, decompressed; nothing if they are corrupt or it is too large.
    /// It has the header and the origin of the first fragment. A lone packet is only decompressed.
    /// @param[out] complaint  Set when a failure is worth a warning.
    static std::optional<IncomingResendingPacket> join(std::vector<IncomingResendingPacket> fragments,
                                                       std::string_view& complaint);

    /// For a command that came in one packet. A corrupt or oversized one is left with an empty payload.
    void decompress();

    bool hasFragmentFlag() const { return has_flag(Packet_Flag::fragment_boundary); }

    /// The largest command that a receiver of the role takes in several packets.
    static constexpr std::size_t largest_joined(Role receiver) {
        return (receiver == Role::client ? 20 : 1) * 1024 * 1024;
    }

    /// The number of the packet that follows this command, past all its fragments.
    Packet_Number number_after() const { return number() + static_cast<std::int64_t>(m_fragment_count); }

private:
    bool decompress_joined(std::string_view& complaint);
    bool expand(const Qlz_Header& block);

    std::size_t m_fragment_count = 1;
};

/// A whole command.
class IncomingCommandPacket : public IncomingResendingPacket {
public:
    using IncomingResendingPacket::IncomingResendingPacket;
    explicit IncomingCommandPacket(IncomingResendingPacket packet) : IncomingResendingPacket(std::move(packet)) {}

    std::string getCommandData() const { return std::string(getCommandData_string_view()); }
    std::string_view getCommandData_string_view() const { return text_of(payload()); }

    /// Whether the text has the form of a transport's own notices. Only is_internal() tells that it is one.
    bool isDummyCommand() const { return getCommandData_string_view().starts_with("dummy_"); }

    /// Does nothing on a client, where the header has no such field.
    void setClientID(std::uint16_t client_id);
};

using IncomingCommandLowPacket = IncomingCommandPacket;

/// A command that did not come as a datagram, dressed as if it had.
class IncomingQueryPacket : public IncomingCommandPacket {
public:
    IncomingQueryPacket(Role role, std::string_view text, int socket_id, const ZV_Endpoint_Both& peer,
                        std::uint16_t client_id);
};

} // namespace com::zentravox
