/*
 * Derives the keys and nonces of a connection's packets from what its handshake agreed on. The
 * cipher, the secret's type and the parts of the IV are set first; `complete` then works the
 * shared secret into the IV, computes the signature and locks those settings. After that each
 * direction, packet type and generation gets a secret hashed from the IV, which is cached and
 * varied by packet ID. Before it, a fixed pre-exchange key serves early commands and their
 * acknowledgements.
 */
#include "common/net/packet_keys.hpp"

#include <algorithm>
#include <initializer_list>

#include "common/encryption/crypt.hpp"
#include "crypto_backend/aesni/tomcrypt.hpp"
#include "log/log.hpp"

namespace com::zentravox {

namespace {

constexpr Log_Channel logger{"Connection"};

// The length of a SHA-1 digest, which is what `complete` mixes in for the legacy type.
constexpr std::size_t legacy_iv_size = 20;

// Hashes the pieces as if they were one run of bytes. The first error skips the remaining steps
// and is logged.
Bytes digest(const ltc_hash_descriptor& hash, std::initializer_list<Byte_View> pieces) {
    hash_state state;
    Bytes result(hash.hashsize);
    int error = hash.init(&state);
    for (const Byte_View piece : pieces) {
        // An empty view may have a null pointer, which the library does not take; leaving it out
        // does not change the digest.
        if (error == CRYPT_OK && !piece.empty()) error = hash.process(&state, piece.data(), piece.size());
    }
    if (error == CRYPT_OK) error = hash.done(&state, result.data());
    if (error != CRYPT_OK) logger.critical("Received Error: ", error);
    return result;
}

Packet_Signature signature_from(const Bytes& hash) {
    return Byte_Reader(hash).array<wire::tag_size>();
}

} // namespace

Error Packet_Keys::set_protocol_encryption_cipher(Protocol_Encryption_Cipher cipher) {
    if (cipher_bit(cipher) == 0) {
        logger.debug("unknown encryption cipher");
        return Error::invalid_parameter;
    }
    // `derive` picks its hash by the cipher, so a later change would not match secrets already
    // cached.
    if (m_cryptoInitComplete) return Error::currently_not_possible;
    m_EncryptionCipher = cipher;
    return Error::ok;
}

bool Packet_Keys::set_encryption_type(Shared_Secret_Type type) {
    if (m_cryptoInitComplete) return false;
    m_type = type;
    return true;
}

bool Packet_Keys::setIV(Byte_View bytes, std::size_t offset) {
    // The offset is checked before it is subtracted, or the unsigned difference could wrap. In an
    // IV of 64 bytes, offset 60 leaves room for 4.
    if (m_cryptoInitComplete || offset > m_iv.size() || bytes.size() > m_iv.size() - offset) return false;
    std::ranges::copy(bytes, m_iv.data() + offset);
    return true;
}

bool Packet_Keys::set_iv_first(std::string_view text) {
    if (m_cryptoInitComplete) return false;
    m_iv_first = text;
    return true;
}

bool Packet_Keys::set_iv_second(std::string_view text) {
    // The type must therefore be set before this text.
    if (m_cryptoInitComplete || m_type != Shared_Secret_Type::x25519_alpha) return false;
    m_iv_second = text;
    return true;
}

// Works once. The type must be the one set earlier, and a refusal leaves the IV unchanged, so the
// call can be repeated.
bool Packet_Keys::complete(Shared_Secret_Type type, Byte_View secret, std::string_view peer_key) {
    if (m_cryptoInitComplete || type != m_type) return false;
    switch (type) {
        case Shared_Secret_Type::none: return false;
        case Shared_Secret_Type::legacy: mix_into_iv(digest(sha1_desc, {secret})); break;
        case Shared_Secret_Type::ed25519:
            // For this type `mix_into_iv` reads as many bytes of the secret as the IV has, so a
            // shorter one would be read past its end.
            if (secret.size() != m_iv.size()) return false;
            mix_into_iv(secret);
            break;
        case Shared_Secret_Type::x25519_alpha: expand_into_iv(secret); break;
    }
    m_peer_key = Crypt::normalizePublicKey(peer_key);
    m_cryptoInitComplete = true;
    return true;
}

Byte_Span Packet_Keys::used_iv() {
    return Byte_Span(m_iv).first(m_type == Shared_Secret_Type::legacy ? legacy_iv_size : m_iv.size());
}

void Packet_Keys::mix_into_iv(Byte_View secret) {
    // The secret must be at least as long as the used IV. The signature comes from the mixed IV,
    // so the order of these two lines matters.
    Crypt::xorbinary(m_iv.data(), secret.data(), used_iv().size());
    m_signature = signature_from(digest(sha1_desc, {used_iv()}));
}

void Packet_Keys::expand_into_iv(Byte_View secret) {
    const Bytes hash = digest(sha512_desc, {secret});
    // The 64 bytes of the digest are halved: the first 32 lead to the IV, the last 32 to the
    // signature, so neither is computed from the other.
    const Byte_View for_iv = Byte_View(hash).first(hash.size() / 2);
    const Byte_View for_signature = Byte_View(hash).last(hash.size() / 2);
    std::ranges::copy(digest(sha512_desc, {for_iv, bytes_of(m_iv_first), bytes_of(m_iv_second)}), m_iv.begin());
    m_signature = signature_from(digest(sha256_desc, {for_signature, bytes_of(m_iv_first), bytes_of(m_iv_second)}));
}

// The first call fixes the point; later ones are refused and leave it alone.
bool Packet_Keys::set_command_encryption_ready(Packet_Number first) {
    if (m_first_derived_command) return false;
    m_first_derived_command = first;
    return true;
}

std::optional<packet::Key_And_Nonce> Packet_Keys::get_expected_key_and_nonce(Role sender, Packet_Type type,
                                                                             Packet_Number number) {
    // Commands numbered before the ready point get no derived key here, even when the exchange is
    // complete. `getKeyAndNonce` makes no such check.
    if (!m_cryptoInitComplete || (type == Packet_Type::COMMAND && !is_past_ready_point(number))) return std::nullopt;
    return get_specific_key_and_nonce(sender, type, number);
}

std::optional<packet::Key_And_Nonce> Packet_Keys::getKeyAndNonce(Role sender, Packet_Type type, Packet_Number number) {
    if (m_cryptoInitComplete) return get_specific_key_and_nonce(sender, type, number);
    // Without the exchange, no other type and no later generation has a key.
    if ((type != Packet_Type::COMMAND && type != Packet_Type::ACK) || number.generation() != 0) return std::nullopt;
    return get_generic_key_and_nonce();
}

packet::Key_And_Nonce Packet_Keys::get_generic_key_and_nonce() const {
    return packet::Key_And_Nonce::pre_exchange(m_EncryptionCipher);
}

packet::Key_And_Nonce Packet_Keys::get_specific_key_and_nonce(Role sender, Packet_Type type, Packet_Number number) {
    const std::int64_t generation = number.generation();
    // Two slots, chosen by the generation's parity, let packets on both sides of an ID wrap
    // alternate without deriving anew. Generations 4 and 5 sit side by side; 6 replaces 4.
    auto& cached = m_caches[sender == Role::client][index_of(type)][generation & 1];
    if (!cached || cached->generation != generation) cached = {generation, derive(sender, type, generation)};
    return cached->secret.for_packet(number.id());
}

packet::Key_And_Nonce Packet_Keys::derive(Role sender, Packet_Type type, std::int64_t generation) {
    Bytes context;
    // Six bytes: the sender as a character, the type, and the generation in four. For a client in
    // generation 1 they are 0x31, the type, 0, 0, 0, 1. Both peers must build them alike to get
    // the same secret.
    Byte_Writer(context)
        .byte(sender == Role::client ? '1' : '0')
        .byte(static_cast<std::uint8_t>(type))
        .big_endian(static_cast<std::uint32_t>(generation));
    const auto& hash = m_EncryptionCipher == Protocol_Encryption_Cipher::AES_128 ? sha256_desc : sha512_desc;
    return {m_EncryptionCipher, digest(hash, {context, used_iv()})};
}

} // namespace com::zentravox
