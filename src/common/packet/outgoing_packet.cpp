/*
 * Keeps an outgoing datagram as one buffer that starts with the header, and moves it from readable
 * to encrypted. The base constructor writes the header, subclasses append their payload, and
 * numbering must come before encrypt(). Receiver, peer, socket and generation are held beside the
 * buffer and not in it.
 */
#include "common/packet/outgoing_packet.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace com::zentravox {

OutgoingPacket::OutgoingPacket(Role role, Packet_Type type, std::uint16_t client_id, bool unencrypted,
                               std::size_t payload_size)
    : m_role(role) {
    // Reserving at least the minimum size lets later padding happen without a reallocation.
    m_data.reserve(std::max(getHeaderSize() + payload_size, wire::minimum_packet_size));
    // The header must exist, zeroed, before the setters below index into it.
    m_data.resize(getHeaderSize());
    setType(type);
    if (unencrypted) set_flag(Packet_Flag::unencrypted);
    setClientID(client_id);
}

bool OutgoingPacket::has_flag(Packet_Flag flag) const {
    return (m_data[wire::type_offset(m_role)] & static_cast<std::uint8_t>(flag)) != 0;
}

void OutgoingPacket::setType(Packet_Type type) {
    std::uint8_t& type_byte = m_data[wire::type_offset(m_role)];
    // Type and flags share one byte, so only the type bits are replaced.
    type_byte = static_cast<std::uint8_t>((type_byte & ~wire::type_mask) | static_cast<std::uint8_t>(type));
}

void OutgoingPacket::set_flag(Packet_Flag flag) {
    m_data[wire::type_offset(m_role)] |= static_cast<std::uint8_t>(flag);
}

void OutgoingPacket::clear_flag(Packet_Flag flag) {
    m_data[wire::type_offset(m_role)] &= static_cast<std::uint8_t>(~static_cast<unsigned>(flag));
}

void OutgoingPacket::pad_to_minimum() {
    // Only grows the packet, with zeros at the end.
    if (m_data.size() < wire::minimum_packet_size) m_data.resize(wire::minimum_packet_size);
}

void OutgoingPacket::set_number(Packet_Number number) {
    setPacketID(number.id());
    // The header has room for the 16-bit ID only; the generation is remembered in the object.
    setPacketIDGeneration(number.generation());
}

void OutgoingPacket::setClientID(std::uint16_t client_id) {
    if (m_role == Role::client) {
        store_big_endian(&m_data[wire::client_id_offset], client_id);
    } else {
        m_receiver = client_id;
    }
}

void OutgoingPacket::encrypt(const packet::Key_And_Nonce& secret) {
    // The state is copied with the packet, so a copy of an encrypted packet cannot be encrypted a
    // second time either.
    ZVX_ASSERT(m_State == State::READABLE, "OutPacket");
    packet::seal(m_data, m_role, secret);
    m_State = State::ENCRYPTED;
}

OutgoingPingPacket::OutgoingPingPacket(Role role, std::uint16_t client_id, bool unencrypted)
    : OutgoingPacket(role, Packet_Type::PING, client_id, unencrypted, 0) {
    pad_to_minimum();
}

OutgoingConfirmationPacket::OutgoingConfirmationPacket(Role role, Packet_Type type, std::uint16_t confirmed_id,
                                                       std::uint16_t client_id, bool unencrypted)
    : OutgoingPacket(role, type, client_id, unencrypted, sizeof confirmed_id) {
    // The payload is just the confirmed packet's ID, two bytes in big-endian order.
    Byte_Writer(m_data).big_endian(confirmed_id);
}

OutgoingQueryPacket::OutgoingQueryPacket(Role role, std::string_view datagram, int socket_id,
                                         const ZV_Endpoint_Both& peer)
    : OutgoingPacket(role, Packet_Type::COMMAND, 0, false, 0) {
    // This replaces the header written by the base constructor, so getType(), getPacketID() and
    // the flag readers now interpret the caller's bytes.
    m_data = to_bytes(bytes_of(datagram));
    setSocketID(socket_id);
    setPeerAddr(peer);
}

} // namespace com::zentravox
