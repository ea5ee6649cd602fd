#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/bytes.hpp"
#include "base/role.hpp"
#include "common/packet/endpoint.hpp"
#include "common/packet/protection.hpp"
#include "common/packet/wire_format.hpp"

namespace com::zentravox {

/// A datagram to send. Its owner builds it through a subclass; the engine numbers it and then protects it, once.
class OutgoingPacket {
public:
    OutgoingPacket(const OutgoingPacket&) = default;
    OutgoingPacket(OutgoingPacket&&) = default;
    OutgoingPacket& operator=(const OutgoingPacket&) = default;
    OutgoingPacket& operator=(OutgoingPacket&&) = default;
    virtual ~OutgoingPacket() = default;

    /// The side that sends it.
    Role role() const { return m_role; }

    Byte_View getPacketData() const { return m_data; }
    Byte_Span getPacketData() { return m_data; }
    std::size_t getPacketSize() const { return m_data.size(); }
    std::size_t getHeaderSize() const { return wire::header_size(m_role); }
    Byte_View payload() const { return getPacketData().subspan(getHeaderSize()); }

    Packet_Type getType() const {
        return static_cast<Packet_Type>(m_data[wire::type_offset(m_role)] & wire::type_mask);
    }
    bool has_flag(Packet_Flag flag) const;
    bool isUnencrypted() const { return has_flag(Packet_Flag::unencrypted); }

    std::uint16_t getPacketID() const { return load_big_endian<std::uint16_t>(&m_data[wire::packet_id_offset]); }
    void setPacketID(std::uint16_t id) { store_big_endian(&m_data[wire::packet_id_offset], id); }
    std::int64_t getPacketIDGeneration() const { return m_generation; }
    void setPacketIDGeneration(std::int64_t generation) { m_generation = generation; }
    Packet_Number number() const { return {getPacketID(), m_generation}; }
    void set_number(Packet_Number number);

    /// The key of the connection that it goes to. On a server that is the receiver's client ID, or 0 for a peer that
    /// has none yet and is found by getPeerAddr().
    std::uint16_t getClientID() const { return m_role == Role::client ? server_connection_key : m_receiver; }

    /// A client names itself, in the header; a server names the receiver.
    void setClientID(std::uint16_t client_id);

    const ZV_Endpoint_Both& getPeerAddr() const { return m_peer; }
    void setPeerAddr(const ZV_Endpoint_Both& peer) { m_peer = peer; }
    int getSocketID() const { return m_socket_id; }
    void setSocketID(int socket_id) { m_socket_id = socket_id; }

    void encrypt(const packet::Key_And_Nonce& secret);

protected:
    /// Writes the header, and reserves room for the payload that the subclass appends.
    OutgoingPacket(Role role, Packet_Type type, std::uint16_t client_id, bool unencrypted, std::size_t payload_size);

    /// Keeps the flags.
    void setType(Packet_Type type);
    void set_flag(Packet_Flag flag);
    void clear_flag(Packet_Flag flag);
    void pad_to_minimum();

    Bytes m_data;

private:
    enum class State : std::uint8_t { READABLE, ENCRYPTED };

    Role m_role;
    State m_State = State::READABLE;
    std::uint16_t m_receiver = 0;
    int m_socket_id = 0;
    std::int64_t m_generation = 0;
    ZV_Endpoint_Both m_peer;
};

class OutgoingPingPacket : public OutgoingPacket {
public:
    OutgoingPingPacket(Role role, std::uint16_t client_id, bool unencrypted);
};

/// The answer to a ping or to a command packet.
class OutgoingConfirmationPacket : public OutgoingPacket {
public:
    OutgoingConfirmationPacket(Role role, Packet_Type type, std::uint16_t confirmed_id, std::uint16_t client_id,
                               bool unencrypted);
};

template <Packet_Type type>
class Outgoing_Confirmation_Of : public OutgoingConfirmationPacket {
public:
    Outgoing_Confirmation_Of(Role role, std::uint16_t confirmed_id, std::uint16_t client_id, bool unencrypted)
        : OutgoingConfirmationPacket(role, type, confirmed_id, client_id, unencrypted) {}
};

using OutgoingPongPacket = Outgoing_Confirmation_Of<Packet_Type::PONG>;
using OutgoingAckPacket = Outgoing_Confirmation_Of<Packet_Type::ACK>;
using OutgoingAckLowPacket = Outgoing_Confirmation_Of<Packet_Type::ACK_LOW>;

/// A datagram of exactly the given bytes, which bring whatever header they need.
class OutgoingQueryPacket : public OutgoingPacket {
public:
    OutgoingQueryPacket(Role role, std::string_view datagram, int socket_id, const ZV_Endpoint_Both& peer);
};

} // namespace com::zentravox
