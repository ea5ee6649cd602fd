/*
 * Computes X25519 products with libsodium and converts keys to and from Base64. Public keys and
 * shared values both come out of `c25519_smult`, which starts libsodium before it multiplies; the
 * random functions do so before they draw bytes.
 */
#include "crypto_backend/c25519.hpp"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

#include "crypto_backend/base64.hpp"

namespace com::zentravox::voxnative_crypto::c25519 {
namespace {

using zentravox3::voxnative_crypto::Base64;

void require_sodium() {
    // `sodium_init` gives 1 if it has already run, so only negative values are failures. The
    // outcome is kept: after a failure, each later call throws without another attempt.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to start");
}

Bytes decode_key(std::string_view text) {
    Bytes key{};
    if (const auto decoded = Base64::decode(text); decoded.size() == key.size()) {
        std::ranges::copy(decoded, key.begin());
    }
    return key;
}

} // namespace

void c25519_smult(std::uint8_t* result, const std::uint8_t* q, const std::uint8_t* e) {
    require_sodium();
    // libsodium refuses exactly the points whose product is zero.
    if (crypto_scalarmult(result, e, q) != 0) std::fill_n(result, crypto_scalarmult_BYTES, 0);
}

std::string random_byte_string(int count) {
    require_sodium();
    // A negative count gives an empty string; cast without the `max`, it would become a huge size.
    std::string bytes(static_cast<std::size_t>(std::max(count, 0)), '\0');
    randombytes_buf(bytes.data(), bytes.size());
    return bytes;
}

C25519_Public_Key C25519_Public_Key::from_serialized(std::string_view text) {
    return C25519_Public_Key(decode_key(text));
}

std::string C25519_Public_Key::serialized() const {
    return Base64::encode(m_bytes);
}

C25519_Private_Key C25519_Private_Key::random() {
    require_sodium();
    Bytes scalar;
    randombytes_buf(scalar.data(), scalar.size());
    // Only new keys are clamped here; parsed ones keep their bytes. The products don't depend on
    // it, as libsodium clamps its own copy of the scalar.
    return C25519_Private_Key(clamped(scalar));
}

C25519_Private_Key C25519_Private_Key::from_serialized(std::string_view text) {
    return C25519_Private_Key(decode_key(text));
}

std::string C25519_Private_Key::serialized() const {
    return Base64::encode(m_scalar);
}

C25519_Public_Key C25519_Private_Key::public_key() const {
    return C25519_Public_Key(scalar_multiplication_with(c25519_base_x));
}

Bytes C25519_Private_Key::scalar_multiplication_with(const Bytes& point) const {
    Bytes product;
    c25519_smult(product.data(), point.data(), m_scalar.data());
    return product;
}

Bytes C25519_Private_Key::scalar_multiplication_with(const C25519_Public_Key& peer) const {
    return scalar_multiplication_with(peer.bytes());
}

} // namespace com::zentravox::voxnative_crypto::c25519
