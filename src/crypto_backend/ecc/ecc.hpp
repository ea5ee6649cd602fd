#pragma once

#include <memory>
#include <span>

#include "base/bytes.hpp"
#include "crypto_backend/der/ecc_records.hpp"
#include "crypto_backend/ecc/ecc_keys.hpp"

namespace com::zentravox3::voxnative_crypto {

/// The operations on one NIST curve: use `p256` or `p384`. The byte formats are those of der/ecc_records.hpp.
///
/// A null key pointer is an empty key. Bad DER, an empty key where one is needed, and a point off the curve throw
/// std::runtime_error or std::logic_error, so catch both around what a peer sent.
template <std::size_t Size>
class Ecc {
public:
    using Bytes = zentravox::Bytes;
    using Byte_View = zentravox::Byte_View;
    using Number = Der_Integer<Size>;
    using Signature = Signature_Record<Size>;
    using Public_Key = std::unique_ptr<Ecc_Public_Key<Size>>;
    using Private_Key = std::unique_ptr<Ecc_Private_Key<Size>>;

    struct Key_Pair {
        Public_Key public_key;
        Private_Key private_key;
    };

    static Key_Pair generate_key_pair(const Cryptlib& cryptlib);
    static Public_Key make_public_key(const Cryptlib& cryptlib, const Number& x, const Number& y);
    static Private_Key make_private_key(const Cryptlib& cryptlib, const Number& d);

    // Zeros for an empty key.
    static Number public_x(const Public_Key& key) { return key ? key->get_x() : Number{}; }
    static Number public_y(const Public_Key& key) { return key ? key->get_y() : Number{}; }
    static Number private_d(const Private_Key& key) { return key ? key->get_d() : Number{}; }

    static Public_Key import_public_key(const Cryptlib& cryptlib, Byte_View bytes);

    /// Does not check that the halves belong together.
    static Key_Pair import_key_pair(const Cryptlib& cryptlib, Byte_View bytes);

    static Bytes export_public_key(const Public_Key& key);
    static Bytes export_key_pair(const Public_Key& public_key, const Private_Key& private_key);

    /// The x-coordinate of the shared point.
    static Number ecdh_shared(const Private_Key& own, const Public_Key& peer);

    /// ECDSA, with a random nonce, over a digest that the caller has made.
    static Bytes sign(const Private_Key& key, Byte_View hash);
    static bool verify(const Public_Key& key, Byte_View signature, Byte_View hash);

    static Bytes encode_signature(const Number& r, const Number& s);
    static Signature decode_signature(Byte_View signature);

    /// Wraps a secret for `recipient`. It may be as long as the digest of the hash, which `make_hasher` must know.
    static Bytes encrypt_key(const Cryptlib& cryptlib, const Public_Key& recipient,
                             std::span<const std::uint32_t> hash_identifier, Byte_View secret);

    /// Nothing authenticates the result: a wrong private key gives other bytes, not an error.
    static Bytes decrypt_key(const Cryptlib& cryptlib, const Private_Key& own, Byte_View encrypted);
};

using p256 = Ecc<32>;
using p384 = Ecc<48>;

} // namespace com::zentravox3::voxnative_crypto
