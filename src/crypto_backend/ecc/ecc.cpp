/*
 * Converts between fixed-width byte values and mbedtls numbers to run key generation, ECDH, ECDSA
 * and a hashed key wrap on one curve per `Size`. Incoming DER goes through `decode_whole`, and
 * keys also through `decode_key`, before a key object is built; the point itself is tested by
 * mbedtls when the key is used. Each curve operation loads its own group and converts its numbers
 * afresh, so calls share no curve state. Wrapping and unwrapping reach the same mask, because both
 * hash the same ECDH secret.
 */
#include "crypto_backend/ecc/ecc.hpp"

#include <mbedtls/ecdh.h>
#include <mbedtls/ecdsa.h>
#include <mbedtls/platform_util.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "crypto_backend/ecc/curve.hpp"
#include "crypto_backend/hasher_registry.hpp"
#include "strings/concat.hpp"

namespace com::zentravox3::voxnative_crypto {
namespace {

using curve::digits_of;
using curve::draw_random;
using zentravox::Byte_View;
using zentravox::Bytes;

template <std::size_t Size>
void require(const std::unique_ptr<Ecc_Public_Key<Size>>& key) {
    if (!key) throw std::invalid_argument("empty public key");
}

template <std::size_t Size>
void require(const std::unique_ptr<Ecc_Private_Key<Size>>& key) {
    if (!key) throw std::invalid_argument("empty private key");
}

// A record must fill its input: `read` returns what follows the SEQUENCE, and even one byte left
// over is an error.
template <typename Record>
Record decode_whole(Byte_View bytes) {
    Record record;
    if (!record.read(bytes).empty()) throw std::logic_error("malformed data");
    return record;
}

template <std::size_t Size>
Key_Record<Size> decode_key(Byte_View bytes, bool key_pair_expected) {
    const auto record = decode_whole<Key_Record<Size>>(bytes);
    if (record.is_key_pair != key_pair_expected) {
        throw std::runtime_error(key_pair_expected ? "key is a public_key, not a keypair"
                                                   : "key is a keypair, not a public key");
    }
    // The record takes `d` whenever it is present, so a public key with a scalar and a key pair
    // without one both get this far. `import_key_pair` relies on this test when it dereferences
    // `d`.
    if (record.d.has_value() != record.is_key_pair) throw_der_error("invalid SEQUENCE length");
    // `Size` only bounds the digits while parsing; the recorded size tells the curves apart, 32
    // against 48.
    if (record.key_size != Size) throw std::runtime_error("invalid key_size");
    return record;
}

// Hashes the x-coordinate at full width, leading zeros included, so that both sides hash the same
// bytes. The mask is as long as the digest, 32 bytes for SHA-256.
Bytes derive_mask(const Cryptlib& cryptlib, std::span<const std::uint32_t> hash_identifier, Byte_View shared) {
    const auto hasher = make_hasher(hash_identifier, cryptlib);
    hasher->hash_data(shared.data(), shared.size());
    return hasher->get_hash_value();
}

// XOR undoes itself, so this both wraps and unwraps. `transform` stops at the shorter range, so
// callers first check that the mask covers all the bytes.
Bytes masked(Byte_View bytes, Byte_View mask) {
    Bytes result(bytes.size());
    std::ranges::transform(bytes, mask, result.begin(), std::bit_xor<std::uint8_t>());
    return result;
}

} // namespace

template <std::size_t Size>
Ecc_Private_Key<Size>::~Ecc_Private_Key() {
    // An ordinary fill of memory that is about to die may be optimised away; this call is made to
    // survive that.
    mbedtls_platform_zeroize(m_d.data(), m_d.size());
}

template <std::size_t Size>
auto Ecc<Size>::generate_key_pair(const Cryptlib& cryptlib) -> Key_Pair {
    Random random(cryptlib);
    curve::Integer d;
    curve::Point q;
    // `random` is handed over by address as the context of `draw_random`, so it must outlive this
    // call.
    check_mbedtls(mbedtls_ecp_gen_keypair(curve::Group<Size>().get(), d.get(), q.get(), draw_random, &random));
    return {make_public_key(cryptlib, digits_of<Size>(q->X), digits_of<Size>(q->Y)),
            make_private_key(cryptlib, digits_of<Size>(*d.get()))};
}

template <std::size_t Size>
auto Ecc<Size>::make_public_key(const Cryptlib& cryptlib, const Number& x, const Number& y) -> Public_Key {
    return std::make_unique<Ecc_Public_Key<Size>>(cryptlib, x, y);
}

template <std::size_t Size>
auto Ecc<Size>::make_private_key(const Cryptlib& cryptlib, const Number& d) -> Private_Key {
    return std::make_unique<Ecc_Private_Key<Size>>(cryptlib, d);
}

template <std::size_t Size>
auto Ecc<Size>::import_public_key(const Cryptlib& cryptlib, Byte_View bytes) -> Public_Key {
    const auto record = decode_key<Size>(bytes, false);
    return make_public_key(cryptlib, record.x, record.y);
}

template <std::size_t Size>
auto Ecc<Size>::import_key_pair(const Cryptlib& cryptlib, Byte_View bytes) -> Key_Pair {
    const auto record = decode_key<Size>(bytes, true);
    return {make_public_key(cryptlib, record.x, record.y), make_private_key(cryptlib, *record.d)};
}

// An empty key does not throw here: its coordinates are written as zeros.
template <std::size_t Size>
Bytes Ecc<Size>::export_public_key(const Public_Key& key) {
    return der_encode(Key_Record<Size>{.is_key_pair = false, .key_size = Size, .x = public_x(key), .y = public_y(key)});
}

template <std::size_t Size>
Bytes Ecc<Size>::export_key_pair(const Public_Key& public_key, const Private_Key& private_key) {
    return der_encode(Key_Record<Size>{
        .is_key_pair = true,
        .key_size = Size,
        .x = public_x(public_key),
        .y = public_y(public_key),
        .d = private_d(private_key),
    });
}

// mbedtls tests the peer's point before it multiplies, so one off the curve ends in an exception.
// The random bytes only blind the computation against side channels; the result does not depend on
// them.
template <std::size_t Size>
auto Ecc<Size>::ecdh_shared(const Private_Key& own, const Public_Key& peer) -> Number {
    require(own);
    require(peer);
    Random blinding(own->cryptlib());
    const curve::Point q(peer->get_x(), peer->get_y());
    const curve::Integer d(own->get_d());
    curve::Integer shared;
    check_mbedtls(mbedtls_ecdh_compute_shared(curve::Group<Size>().get(), shared.get(), q.get(), d.get(), draw_random,
                                              &blinding));
    return digits_of<Size>(*shared.get());
}

// ECDSA uses no more leading digest bits than the curve order has: P-256 takes the first 32 bytes
// of a 64-byte SHA-512 digest.
template <std::size_t Size>
Bytes Ecc<Size>::sign(const Private_Key& key, Byte_View hash) {
    require(key);
    Random random(key->cryptlib());
    const curve::Integer d(key->get_d());
    curve::Integer r, s;
    check_mbedtls(mbedtls_ecdsa_sign(curve::Group<Size>().get(), r.get(), s.get(), d.get(), hash.data(), hash.size(),
                                     draw_random, &random));
    return encode_signature(digits_of<Size>(*r.get()), digits_of<Size>(*s.get()));
}

template <std::size_t Size>
bool Ecc<Size>::verify(const Public_Key& key, Byte_View signature, Byte_View hash) {
    require(key);
    const Signature decoded = decode_signature(signature);
    const curve::Point q(key->get_x(), key->get_y());
    const curve::Integer r(decoded.r), s(decoded.s);
    const int result =
        mbedtls_ecdsa_verify(curve::Group<Size>().get(), hash.data(), hash.size(), q.get(), r.get(), s.get());
    // False means that the signature was decoded but does not match. Broken DER has already thrown
    // in `decode_signature`, and other mbedtls errors, such as a point off the curve, throw below.
    if (result == MBEDTLS_ERR_ECP_BAD_INPUT_DATA || result == MBEDTLS_ERR_ECP_VERIFY_FAILED) return false;
    check_mbedtls(result);
    return true;
}

template <std::size_t Size>
Bytes Ecc<Size>::encode_signature(const Number& r, const Number& s) {
    return der_encode(Signature{r, s});
}

template <std::size_t Size>
auto Ecc<Size>::decode_signature(Byte_View signature) -> Signature {
    return decode_whole<Signature>(signature);
}

template <std::size_t Size>
Bytes Ecc<Size>::encrypt_key(const Cryptlib& cryptlib, const Public_Key& recipient,
                             std::span<const std::uint32_t> hash_identifier, Byte_View secret) {
    // This pair serves one call: its public half goes into the record, and its private half is
    // wiped on return. The recipient combines that public half with its own private key and gets
    // the same mask.
    const Key_Pair ephemeral = generate_key_pair(cryptlib);
    const Bytes mask = derive_mask(cryptlib, hash_identifier, ecdh_shared(ephemeral.private_key, recipient));
    // Under SHA-256 a 20-byte secret uses the first 20 of the 32 mask bytes, while a 48-byte
    // secret is refused.
    if (mask.size() < secret.size()) {
        throw std::invalid_argument(
            zentravox::concat("hash size(", mask.size(), ") smaller then key size(", secret.size(), ")."));
    }
    return der_encode(Encrypted_Key_Record{
        .hash = {hash_identifier.begin(), hash_identifier.end()},
        .ephemeral_key = export_public_key(ephemeral.public_key),
        .wrapped = masked(secret, mask),
    });
}

template <std::size_t Size>
Bytes Ecc<Size>::decrypt_key(const Cryptlib& cryptlib, const Private_Key& own, Byte_View encrypted) {
    const auto record = decode_whole<Encrypted_Key_Record>(encrypted);
    const Public_Key ephemeral = import_public_key(cryptlib, record.ephemeral_key);
    const Bytes mask = derive_mask(cryptlib, record.hash, ecdh_shared(own, ephemeral));
    // The length of `wrapped` is whatever the input says, so the bound that `masked` needs is
    // tested here too.
    if (mask.size() < record.wrapped.size()) throw std::invalid_argument("data does not contain a valid encrypted key");
    return masked(record.wrapped, mask);
}

// The member templates are defined in this source file, so just the sizes instantiated here will
// link. `Ecc_Public_Key` is complete in its header and needs no line.
template class Ecc_Private_Key<32>;
template class Ecc_Private_Key<48>;
template class Ecc<32>;
template class Ecc<48>;

} // namespace com::zentravox3::voxnative_crypto
