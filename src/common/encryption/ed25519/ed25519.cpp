#include "common/encryption/ed25519/ed25519.hpp"

#include <sodium.h>

#include <algorithm>

#include "common/encryption/ed25519/curve.hpp"
#include "common/encryption/ed25519/provider.hpp"
#include "crypto_backend/c25519.hpp"

namespace com::zentravox3::ed25519 {
namespace {

using internal::sha512;
using zentravox::voxnative_crypto::c25519::clamped;

Scalar clamped_first_half(const std::array<std::uint8_t, 64>& digest) {
    Scalar scalar;
    std::copy_n(digest.begin(), scalar.size(), scalar.begin());
    return clamped(scalar);
}

/// The factor that ties a certificate's point to its data.
Scalar digest_scalar(const Implicit_Cert_t& cert, const std::uint8_t* data, std::size_t length) {
    return clamped_first_half(sha512({cert, {data, length}}));
}

/// The number in clamped form that equals a reduced scalar modulo ℓ, if there is one.
std::optional<Scalar> clamped_equivalent(Scalar scalar) {
    constexpr std::uint8_t bit_255 = 0x80;
    for (; (scalar.back() & bit_255) == 0; sc_addl(scalar)) {
        if (scalar == clamped(scalar)) return scalar;
    }
    return std::nullopt;
}

} // namespace

const char* version() {
    return "Version: 0.4 Feb  7 2023 13:55:12";
}

void create_keypair(Public_Key_t& public_key, Private_Key_t& private_key, const Seed_t& seed) {
    private_key = {clamped_first_half(sha512({seed}))};
    create_public_from_private_key(public_key, private_key);
}

ErrorCode create_keypair_seeded(Public_Key_t& public_key, Private_Key_t& private_key) {
    Seed_t seed{};
    if (const auto error = internal::draw_seed(seed)) return error;
    create_keypair(public_key, private_key, seed);
    return OK;
}

void create_public_from_private_key(Public_Key_t& public_key, const Private_Key_t& private_key) {
    public_key = {ge_scalarmult_base(private_key)};
}

ErrorCode calc_shared_secret(Shared_Secret_t& secret, const Public_Key_t& public_key,
                             const Private_Key_t& private_key) {
    const auto shared_point = ge_scalarmult_full(clamped(private_key), public_key);
    if (!shared_point) return INVALID_KEY;
    secret = sha512({*shared_point});
    return OK;
}

void sign(Signature_t& signature, const std::uint8_t* message, std::size_t length, const Public_Key_t& public_key,
          const Private_Key_t& private_key) {
    const Scalar nonce = sc_reduce(sha512({private_key, {message, length}}));
    const Point commitment = ge_scalarmult_base(nonce);
    const Scalar challenge = sc_reduce(sha512({commitment, public_key, {message, length}}));
    const auto second_half = std::ranges::copy(commitment, signature.begin()).out;
    std::ranges::copy(sc_muladd(challenge, private_key, nonce), second_half);
}

ErrorCode verify(const Signature_t& signature, const std::uint8_t* message, std::size_t length,
                 const Public_Key_t& public_key) {
    const bool valid = crypto_sign_verify_detached(signature.data(), message, length, public_key.data()) == 0;
    return valid ? OK : SIGNATURE_INVALID;
}

ErrorCode create_implicit_cert(Implicit_Cert_t& cert, PK_Reconstruction_Data_t& reconstruction,
                               const Public_Key_t& requester, const std::uint8_t* data, std::size_t length,
                               const Private_Key_t& issuer, Seed_t& seed) {
    if (!ge_is_valid(requester)) return INVALID_KEY;
    seed = {clamped(seed)};
    const auto point = ge_add(requester, ge_scalarmult_base(seed));
    if (!point) return INVALID_KEY;
    cert = {*point};
    reconstruction = {sc_muladd(digest_scalar(cert, data, length), seed, issuer)};
    return OK;
}

ErrorCode calc_private_key_from_implicit_cert(Private_Key_t& private_key, Public_Key_t& public_key,
                                              const Implicit_Cert_t& cert,
                                              const PK_Reconstruction_Data_t& reconstruction,
                                              const Private_Key_t& own_scalar, const std::uint8_t* data,
                                              std::size_t length, const Public_Key_t& /*issuer_public*/) {
    const auto scalar = clamped_equivalent(sc_muladd(digest_scalar(cert, data, length), own_scalar, reconstruction));
    if (!scalar) return UNABLE_TO_CREATE_VALID_KEY;
    private_key = {*scalar};
    create_public_from_private_key(public_key, private_key);
    return OK;
}

ErrorCode calc_public_key_from_implicit_cert(Public_Key_t& public_key, const Implicit_Cert_t& cert,
                                             const std::uint8_t* data, std::size_t length,
                                             const Public_Key_t& issuer_public) {
    const auto product = ge_scalarmult_full(digest_scalar(cert, data, length), cert);
    if (!product || !ge_is_valid(issuer_public)) return INVALID_KEY;
    const auto sum = ge_add(*product, issuer_public);
    if (!sum) return INVALID_KEY;
    public_key = {*sum};
    return OK;
}

} // namespace com::zentravox3::ed25519
