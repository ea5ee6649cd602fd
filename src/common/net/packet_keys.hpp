#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors/error.hpp"
#include "common/packet/protection.hpp"

namespace com::zentravox {

enum class Shared_Secret_Type : std::uint32_t { none, legacy, ed25519, x25519_alpha };

/// The key material of a connection, from which the secret of each packet is derived.
///
/// A handshake fills in the IV, names the type and hands over its secret. That completes the exchange for good: from
/// then on every setter refuses and changes nothing.
class Packet_Keys {
public:
    Error set_protocol_encryption_cipher(Protocol_Encryption_Cipher cipher);
    Protocol_Encryption_Cipher get_protocol_encryption_cipher() const { return m_EncryptionCipher; }

    bool set_encryption_type(Shared_Secret_Type type);
    Shared_Secret_Type get_encryption_type() const { return m_type; }

    bool setIV(Byte_View bytes, std::size_t offset);
    bool set_iv_first(std::string_view text);
    bool set_iv_second(std::string_view text);

    /// False unless `type` is the one that was set.
    bool complete(Shared_Secret_Type type, Byte_View secret, std::string_view peer_key);

    bool isCryptoInitComplete() const { return m_cryptoInitComplete; }
    const std::string& getPublicKey() const { return m_peer_key; }
    const Packet_Signature& getDummyEncryptionSignature() const { return m_signature; }

    /// Received commands have derived keys from `first` on. Only the first call counts.
    bool set_command_encryption_ready(Packet_Number first);
    bool is_past_ready_point(Packet_Number command) const {
        return m_first_derived_command && command >= *m_first_derived_command;
    }

    /// Whether nothing is left to learn that could make a packet readable.
    bool is_settled() const { return m_cryptoInitComplete && m_first_derived_command; }

    /// The derived key that a received packet must have. Nothing if it is expected under the pre-exchange key.
    std::optional<packet::Key_And_Nonce> get_expected_key_and_nonce(Role sender, Packet_Type type,
                                                                    Packet_Number number);

    /// The secret of a packet to send. Before the exchange only the first commands and their ACKs have one.
    std::optional<packet::Key_And_Nonce> getKeyAndNonce(Role sender, Packet_Type type, Packet_Number number);

    packet::Key_And_Nonce get_generic_key_and_nonce() const;
    packet::Key_And_Nonce get_specific_key_and_nonce(Role sender, Packet_Type type, Packet_Number number);

private:
    struct Generation_Secret {
        std::int64_t generation;
        packet::Key_And_Nonce secret;
    };

    /// Around a wrap of the packet IDs two generations are in use; they share a cache by their parity.
    using Key_Cache = std::array<std::optional<Generation_Secret>, 2>;

    Byte_Span used_iv();
    void mix_into_iv(Byte_View secret);
    void expand_into_iv(Byte_View secret);
    packet::Key_And_Nonce derive(Role sender, Packet_Type type, std::int64_t generation);

    Protocol_Encryption_Cipher m_EncryptionCipher = Protocol_Encryption_Cipher::AES_128;
    Shared_Secret_Type m_type = Shared_Secret_Type::none;
    bool m_cryptoInitComplete = false;
    Packet_Signature m_signature{};
    std::optional<Packet_Number> m_first_derived_command;
    std::array<std::array<Key_Cache, packet_type_count>, 2> m_caches; ///< By sender, then by type.
    std::array<std::uint8_t, 64> m_iv{};
    std::string m_iv_first;
    std::string m_iv_second;
    std::string m_peer_key;
};

} // namespace com::zentravox
