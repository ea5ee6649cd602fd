#include "common/packet/protection.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/encryption/keys/shared_keys.hpp"
#include "log/log.hpp"

namespace com::zentravox::packet {

std::size_t key_size(Protocol_Encryption_Cipher cipher) {
    switch (cipher) {
        case Protocol_Encryption_Cipher::AES_128: return 16;
        case Protocol_Encryption_Cipher::AES_256: return 32;
    }
    throw std::invalid_argument("unknown value for Protocol_Encryption_Cipher");
}

Key_And_Nonce::Key_And_Nonce(Protocol_Encryption_Cipher cipher, Byte_View material) : m_key_size(key_size(cipher)) {
    ZVX_ASSERT(material.size() >= 2 * m_key_size);
    std::copy_n(material.begin(), 2 * m_key_size, m_material.begin());
}

Key_And_Nonce Key_And_Nonce::pre_exchange(Protocol_Encryption_Cipher cipher) {
    return {cipher, bytes_of(keys::pre_exchange_text)};
}

Key_And_Nonce Key_And_Nonce::for_packet(std::uint16_t packet_id) const {
    Key_And_Nonce secret = *this;
    secret.m_material[0] ^= static_cast<std::uint8_t>(packet_id >> 8);
    secret.m_material[1] ^= static_cast<std::uint8_t>(packet_id);
    return secret;
}

void setDummyEncryptionSignature(Byte_Span datagram, const Packet_Signature& signature) {
    std::ranges::copy(signature, datagram.begin());
}

} // namespace com::zentravox::packet
