#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/bytes.hpp"
#include "base/role.hpp"
#include "common/packet/protection.hpp"
#include "common/packet/socket_data.hpp"
#include "common/packet/wire_format.hpp"

namespace com::zentravox {

/// A received datagram. It is a value, and moving it is cheap.
///
/// Nothing but its size and origin may be read before isValidPacket() has answered true. A valid packet is then moved
/// into the class of its type (IncomingVoicePacket and so on), which adds accessors and no state that others need.
class IncomingPacket {
public:
    /// @param role  The side that received it.
    IncomingPacket(Role role, Bytes datagram, Packet_Origin origin = {});

    Role role() const { return m_role; }
    const Packet_Origin& origin() const { return m_origin; }
    const ZV_Endpoint_Both& getPeerAddr() const { return m_origin.peer; }
    int getSocketID() const { return m_origin.socket_id; }
    const std::optional<Packet_Info>& get_ip_packet_info() const { return m_origin.local; }

    Byte_View getPacketData() const { return m_data; }
    std::size_t getPacketSize() const { return m_data.size(); }
    std::string getPacketAsString() const { return std::string(text_of(m_data)); }

    /// Whether size and layout fit the type.
    bool isValidPacket() const;

    std::size_t getHeaderSize() const { return wire::header_size(peer_of(m_role)); }
    Byte_View payload() const { return getPacketData().subspan(getHeaderSize()); }
    Packet_Type getType() const { return static_cast<Packet_Type>(type_byte() & wire::type_mask); }
    bool has_flag(Packet_Flag flag) const { return (type_byte() & static_cast<std::uint8_t>(flag)) != 0; }
    bool isUnencrypted() const { return has_flag(Packet_Flag::unencrypted); }

    /// The key of the sender's connection: on a server the client ID in the header, which is 0 before login.
    std::uint16_t getClientID() const;

    std::uint16_t getPacketID() const { return u16_at(wire::packet_id_offset); }
    std::int64_t getGenerationID() const { return m_generation; }
    void setGenerationID(std::int64_t generation) { m_generation = generation; }
    Packet_Number number() const { return {getPacketID(), m_generation}; }

    /// Verifies and decrypts. A packet that fails stays as it was received, and can be tried with another key.
    [[nodiscard]] bool decrypt(const packet::Key_And_Nonce& secret);

    bool validateDummyEncryptionSignature(const Packet_Signature& signature) const;

    /// Whether the readable payload is plausible. Only voice can fail.
    bool validateUnencryptedPacket() const;

    /// Set on what a transport makes itself ("dummy_" notices, and packets for a browser's voice), and never on what a
    /// peer sent.
    bool is_internal() const { return m_internal; }
    void mark_internal() { m_internal = true; }

    /// The `Connection::link_id` of the connection that handed it over; 0 until one has.
    std::uint64_t link() const { return m_link; }
    void set_link(std::uint64_t link_id) { m_link = link_id; }

protected:
    enum class State : std::uint8_t { ENCRYPTED, READABLE };

    std::uint8_t type_byte() const { return m_data[wire::type_offset(peer_of(m_role))]; }
    std::uint16_t u16_at(std::size_t offset) const { return load_big_endian<std::uint16_t>(&m_data[offset]); }

    Bytes m_data;
    State m_State = State::ENCRYPTED;

private:
    Role m_role;
    Packet_Origin m_origin;
    std::int64_t m_generation = -1;
    std::uint64_t m_link = 0;
    bool m_internal = false;
};

/// A PONG, ACK or ACK_LOW.
class IncomingConfirmationPacket : public IncomingPacket {
public:
    explicit IncomingConfirmationPacket(IncomingPacket packet) : IncomingPacket(std::move(packet)) {}

    std::uint16_t getConfirmedPacketID() const { return u16_at(getHeaderSize()); }
};

} // namespace com::zentravox
