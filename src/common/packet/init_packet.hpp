#pragma once

#include <cstdint>

#include "common/packet/incoming_packet.hpp"
#include "common/packet/init_format.hpp"
#include "common/packet/outgoing_packet.hpp"

namespace com::zentravox {

/// A received step of the INIT exchange. The readers of the step data are for the steps that they name.
class IncomingINITPacket : public IncomingPacket {
public:
    using IncomingPacket::IncomingPacket;
    explicit IncomingINITPacket(IncomingPacket packet) : IncomingPacket(std::move(packet)) {}

    bool isValid() const { return isValidPacket() && getType() == Packet_Type::INIT1; }

    Init_Step getCommand() const { return init::step_of(m_data, peer_of(role())); }
    Byte_View step_data() const { return getPacketData().subspan(init::step_offset(peer_of(role())) + 1); }

    /// Whether the server refuses. Such a reply holds a code in place of its step's data.
    bool isErrorPacket() const { return role() == Role::client && has_flag(Packet_Flag::init_error); }
    std::uint32_t getErrorCode() const { return Byte_Reader(step_data()).big_endian<std::uint32_t>(); }

    /// The build time of the client that sent a request, in seconds since 1970.
    std::uint64_t getVersion() const;

    Byte_View get_get_cookie_data() const { return step_data(); }
    Byte_View getCookie() const { return step_data().first(init::cookie_size); }

    /// What the server offers beside its cookie. One that says nothing offers AES-128.
    Cipher_Set get_encryption_ciphers() const;

    Byte_View getPuzzle() const { return step_data().first(init::puzzle_size); }
    std::uint32_t puzzle_level() const;

    /// What follows the solution: the client's first command.
    Byte_View getConnectData() const { return step_data().subspan(init::solved_puzzle_size); }
};

/// A step of the INIT exchange. It is never numbered or encrypted.
class OutgoingINITPacket : public OutgoingPacket {
public:
    using Command = Init_Step;

    /// A client's request, which names this build's version, or a server's reply.
    OutgoingINITPacket(Role role, Command step, Byte_View data);

    /// A server's refusal.
    static OutgoingINITPacket error(Command step, std::uint32_t code);

    Command getCommand() const { return init::step_of(m_data, role()); }
};

} // namespace com::zentravox
