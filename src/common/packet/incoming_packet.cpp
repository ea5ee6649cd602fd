/*
 * Checks a received datagram against its type and decrypts it in place. Sizes and layouts depend
 * on who sent it, hence the use of peer_of(m_role). A packet starts ENCRYPTED and becomes READABLE
 * when decrypt() succeeds, which also frees it from the size ceilings in isValidPacket().
 */
#include "common/packet/incoming_packet.hpp"

#include <algorithm>
#include <array>

#include "common/packet/init_format.hpp"
#include "common/packet/quicklz.hpp"
#include "common/packet/voice_format.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

/// The largest datagram of each type. Joined and decompressed commands are not held to it.
constexpr std::array<std::size_t, packet_type_count> size_ceilings{500, 9000, 1108, 1108, 50, 50, 50, 50, 1108};

constexpr std::size_t confirmation_size = sizeof(std::uint16_t);

} // namespace

IncomingPacket::IncomingPacket(Role role, Bytes datagram, Packet_Origin origin)
    : m_data(std::move(datagram)), m_role(role), m_origin(std::move(origin)) {}

bool IncomingPacket::isValidPacket() const {
    // The size comes first because getType() reads a byte of the header; the index is then checked
    // before it selects a ceiling.
    if (getPacketSize() < getHeaderSize() || index_of(getType()) >= packet_type_count) return false;
    if (m_State != State::READABLE && getPacketSize() > size_ceilings[index_of(getType())]) return false;

    const std::size_t payload_size = payload().size();
    switch (getType()) {
        case Packet_Type::VOICE:
        case Packet_Type::VOICE_WHISPER: return Voice_Layout(m_data, peer_of(m_role)).holds_voice_header();
        case Packet_Type::COMMAND:
        case Packet_Type::COMMAND_LOW:
            // A compressed command needs room for the long QuickLZ header, a plain one at least a
            // byte.
            return payload_size >= (has_flag(Packet_Flag::compressed) ? qlz_long_header_size : 1);
        case Packet_Type::PING: return payload_size <= confirmation_size;
        case Packet_Type::PONG:
        case Packet_Type::ACK:
        case Packet_Type::ACK_LOW: return payload_size == confirmation_size;
        case Packet_Type::INIT1: return init::is_valid(m_data, peer_of(m_role));
    }
    return false;
}

std::uint16_t IncomingPacket::getClientID() const {
    // What a client receives comes from the server, whose header carries no client ID, so a
    // constant stands for that connection.
    return m_role == Role::client ? server_connection_key : u16_at(wire::client_id_offset);
}

bool IncomingPacket::decrypt(const packet::Key_And_Nonce& secret) {
    // After a success the payload is plain text, and the tag no longer fits it.
    ZVX_ASSERT(m_State == State::ENCRYPTED, "InPacket");
    if (!packet::open(m_data, peer_of(m_role), secret)) return false;
    m_State = State::READABLE;
    return true;
}

bool IncomingPacket::validateDummyEncryptionSignature(const Packet_Signature& signature) const {
    // The signature is expected in the place of the tag, so the datagram must be long enough to
    // hold one.
    return std::ranges::equal(getPacketData().first(wire::tag_size), signature);
}

bool IncomingPacket::validateUnencryptedPacket() const {
    return !is_voice_packet_type(getType()) || Voice_Layout(m_data, peer_of(m_role)).is_plausible();
}

} // namespace com::zentravox
