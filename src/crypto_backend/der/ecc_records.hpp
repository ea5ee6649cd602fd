#pragma once

#include "crypto_backend/der/der_reader.hpp"
#include "crypto_backend/der/der_writer.hpp"

// The SEQUENCEs in which elliptic-curve values travel, laid out as libtomcrypt does. `Width` bounds their numbers.
// `read` returns the position after the record, and throws as the readers do.
namespace com::zentravox3::voxnative_crypto {

/// A public key or a key pair.
template <std::size_t Width>
struct Key_Record {
    bool is_key_pair = false;
    std::uint32_t key_size = 0; ///< In bytes; it names the curve.
    Der_Integer<Width> x{};
    Der_Integer<Width> y{};
    std::optional<Der_Integer<Width>> d{}; ///< Read if it is there, whatever `is_key_pair` says.

    Der_Position read(Der_Position position) { return der_read_sequence(position, is_key_pair, key_size, x, y, d); }
    void write(zentravox::Bytes& out) const { der_write_sequence(out, is_key_pair, key_size, x, y, d); }
};

/// An ECDSA signature.
template <std::size_t Width>
struct Signature_Record {
    Der_Integer<Width> r{};
    Der_Integer<Width> s{};

    Der_Position read(Der_Position position) { return der_read_sequence(position, r, s); }
    void write(zentravox::Bytes& out) const { der_write_sequence(out, r, s); }
};

/// A secret that only the holder of one private key can unwrap.
struct Encrypted_Key_Record {
    Object_Identifier hash;
    zentravox::Bytes ephemeral_key; ///< An encoded `Key_Record`.
    zentravox::Bytes wrapped;

    Der_Position read(Der_Position position) { return der_read_sequence(position, hash, ephemeral_key, wrapped); }
    void write(zentravox::Bytes& out) const { der_write_sequence(out, hash, ephemeral_key, wrapped); }
};

template <typename Record>
zentravox::Bytes der_encode(const Record& record) {
    zentravox::Bytes bytes;
    record.write(bytes);
    return bytes;
}

} // namespace com::zentravox3::voxnative_crypto
