#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/bytes.hpp"
#include "base/role.hpp"
#include "common/packet/wire_format.hpp"

namespace com::zentravox {

enum class Protocol_Encryption_Cipher : std::uint32_t { AES_128, AES_256 };

/// A set of ciphers, in which bit n stands for the cipher with the value n.
using Cipher_Set = std::uint16_t;

constexpr Cipher_Set cipher_bit(Protocol_Encryption_Cipher cipher) {
    return cipher <= Protocol_Encryption_Cipher::AES_256 ? Cipher_Set(1U << static_cast<unsigned>(cipher)) : 0;
}

/// What a connection writes into the tag field of the packets that travel in clear.
using Packet_Signature = std::array<std::uint8_t, wire::tag_size>;

namespace packet {

/// The size of the cipher's key, which is also that of its nonce. Throws std::invalid_argument for an unknown cipher.
std::size_t key_size(Protocol_Encryption_Cipher cipher);

/// The secret of one packet. Its length tells the cipher.
class Key_And_Nonce {
public:
    /// Takes the key, and after it the nonce, from the start of `material`.
    Key_And_Nonce(Protocol_Encryption_Cipher cipher, Byte_View material);

    /// The secret that protects the first commands. Every copy of the kit knows it, so it proves nothing.
    static Key_And_Nonce pre_exchange(Protocol_Encryption_Cipher cipher);

    /// Turns the secret of a generation into that of one of its packets.
    Key_And_Nonce for_packet(std::uint16_t packet_id) const;

    Byte_View key() const { return {m_material.data(), m_key_size}; }
    Byte_View nonce() const { return {m_material.data() + m_key_size, m_key_size}; }

private:
    std::array<std::uint8_t, 64> m_material{};
    std::size_t m_key_size;
};

/// Encrypts the payload of a datagram in place and writes its tag, which also covers the header (AES in EAX mode).
void seal(Byte_Span datagram, Role sender, const Key_And_Nonce& secret);

/// Marks a datagram that travels in clear as its connection's.
void setDummyEncryptionSignature(Byte_Span datagram, const Packet_Signature& signature);

/// Decrypts the payload in place if the tag is right. If it is not, no byte changes.
[[nodiscard]] bool open(Byte_Span datagram, Role sender, const Key_And_Nonce& secret);

} // namespace packet

} // namespace com::zentravox
