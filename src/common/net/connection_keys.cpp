#include <utility>

#include "common/net/connection.hpp"

namespace com::zentravox {

Error Connection::set_protocol_encryption_cipher(Protocol_Encryption_Cipher cipher) {
    const Lock lock(m_mutex);
    return m_keys.set_protocol_encryption_cipher(cipher);
}

Protocol_Encryption_Cipher Connection::get_protocol_encryption_cipher() const {
    const Lock lock(m_mutex);
    return m_keys.get_protocol_encryption_cipher();
}

bool Connection::set_encryption_type(Shared_Secret_Type type) {
    const Lock lock(m_mutex);
    return m_keys.set_encryption_type(type);
}

Shared_Secret_Type Connection::get_encryption_type() const {
    const Lock lock(m_mutex);
    return m_keys.get_encryption_type();
}

bool Connection::setIV(Byte_View bytes, std::size_t offset) {
    const Lock lock(m_mutex);
    return m_keys.setIV(bytes, offset);
}

bool Connection::set_iv_first(std::string_view text) {
    const Lock lock(m_mutex);
    return m_keys.set_iv_first(text);
}

bool Connection::set_iv_second(std::string_view text) {
    const Lock lock(m_mutex);
    return m_keys.set_iv_second(text);
}

bool Connection::setSharedSecretData(Byte_View secret, std::string_view peer_key) {
    const Lock lock(m_mutex);
    return m_keys.complete(Shared_Secret_Type::legacy, secret, peer_key);
}

bool Connection::setSharedSecretData_ed25519(Byte_View secret, std::string_view peer_key) {
    const Lock lock(m_mutex);
    return m_keys.complete(Shared_Secret_Type::ed25519, secret, peer_key);
}

bool Connection::setSharedSecretData_x25519_alpha(Byte_View secret, std::string_view peer_key) {
    const Lock lock(m_mutex);
    return m_keys.complete(Shared_Secret_Type::x25519_alpha, secret, peer_key);
}

void Connection::set_command_encryption_ready(Packet_Number first) {
    const Lock lock(m_mutex);
    if (m_keys.set_command_encryption_ready(first)) sort_list(Packet_Type::COMMAND).discard_from(first);
}

bool Connection::isCryptoInitComplete() const {
    const Lock lock(m_mutex);
    return m_keys.isCryptoInitComplete();
}

std::string Connection::getPublicKey() const {
    const Lock lock(m_mutex);
    return m_keys.getPublicKey();
}

void Connection::store_encryption_data(Ed25519_Handshake data) {
    const Lock lock(m_mutex);
    m_handshake = std::move(data);
}

void Connection::store_encryption_data_x25519_alpha(X25519_Handshake data) {
    const Lock lock(m_mutex);
    m_handshake = std::move(data);
}

template <class Handshake>
std::optional<Handshake> Connection::take_handshake() {
    const Lock lock(m_mutex);
    if (!std::holds_alternative<Handshake>(m_handshake)) return std::nullopt;
    return std::get<Handshake>(std::exchange(m_handshake, std::monostate{}));
}

std::optional<Ed25519_Handshake> Connection::get_and_clear_encryption_data() {
    return take_handshake<Ed25519_Handshake>();
}

std::optional<X25519_Handshake> Connection::get_and_clear_encryption_data_x25519_alpha() {
    return take_handshake<X25519_Handshake>();
}

void Connection::increaseNextPacketID(Packet_Type type) {
    const Lock lock(m_mutex);
    ids(type).getNextPacketID();
}

void Connection::setLastPacketIDManualy(Packet_Type type, std::uint16_t id) {
    const Lock lock(m_mutex);
    sort_list(type).set_last_complete(id);
}

} // namespace com::zentravox
