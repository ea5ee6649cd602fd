#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <zentravox/generic_key.hpp>

#include "common/encryption/ed25519/error_code.hpp"
#include "crypto_backend/cryptlib.hpp"

/// Key pairs, key agreement, signatures and implicit certificates on the Ed25519 curve. A private key is a bare
/// scalar, not the seed of RFC 8032, because a certificate holder's key is computed and has no seed.
/// A point outside the prime-order group is an invalid key. Everything here may run on any thread.
namespace com::zentravox3::ed25519 {

// Distinct types, so that a private key cannot be passed where a `Public_Key_t` belongs.
struct Seed_t : std::array<std::uint8_t, 32> {};
struct Private_Key_t : std::array<std::uint8_t, 32> {};
struct Implicit_Cert_t : std::array<std::uint8_t, 32> {};
struct PK_Reconstruction_Data_t : std::array<std::uint8_t, 32> {};
using Shared_Secret_t = std::array<std::uint8_t, 64>;
using Signature_t = std::array<std::uint8_t, 64>;

using Seed_Routine = ErrorCode (*)(Seed_t&);

/// The default seed routine: 32 random bytes, or RNG_FAIL.
ErrorCode create_seed(Seed_t& seed);

/// Hands the layer the handle through which it hashes and draws random bytes. Match each call with a `finalize`.
/// Outside that window the layer still works, but seeds a handle for every call.
void initialize(const voxnative_crypto::Cryptlib& cryptlib, Seed_Routine seed_routine = create_seed);
void finalize();

const char* version();

void create_keypair(Public_Key_t& public_key, Private_Key_t& private_key, const Seed_t& seed);

/// A key pair from the seed routine, whose error is passed on.
ErrorCode create_keypair_seeded(Public_Key_t& public_key, Private_Key_t& private_key);

void create_public_from_private_key(Public_Key_t& public_key, const Private_Key_t& private_key);

/// SHA-512 of the shared point; INVALID_KEY for a bad public key.
ErrorCode calc_shared_secret(Shared_Secret_t& secret, const Public_Key_t& public_key, const Private_Key_t& private_key);

/// A standard, deterministic Ed25519 signature. `public_key` must be the private key's own.
void sign(Signature_t& signature, const std::uint8_t* message, std::size_t length, const Public_Key_t& public_key,
          const Private_Key_t& private_key);

/// OK or SIGNATURE_INVALID.
ErrorCode verify(const Signature_t& signature, const std::uint8_t* message, std::size_t length,
                 const Public_Key_t& public_key);

/// The issuer's side: binds `data` to the requester's point. `seed` must be fresh, and is clamped in place.
ErrorCode create_implicit_cert(Implicit_Cert_t& cert, PK_Reconstruction_Data_t& reconstruction,
                               const Public_Key_t& requester, const std::uint8_t* data, std::size_t length,
                               const Private_Key_t& issuer, Seed_t& seed);

/// The holder's side. For about half of all certificates no private key in clamped form exists; the answer is then
/// UNABLE_TO_CREATE_VALID_KEY, and the holder asks for another certificate.
ErrorCode calc_private_key_from_implicit_cert(Private_Key_t& private_key, Public_Key_t& public_key,
                                              const Implicit_Cert_t& cert,
                                              const PK_Reconstruction_Data_t& reconstruction,
                                              const Private_Key_t& own_scalar, const std::uint8_t* data,
                                              std::size_t length, const Public_Key_t& issuer_public);

/// Everybody else's side. A forged certificate is not detected here: it yields a key that nobody can sign for.
ErrorCode calc_public_key_from_implicit_cert(Public_Key_t& public_key, const Implicit_Cert_t& cert,
                                             const std::uint8_t* data, std::size_t length,
                                             const Public_Key_t& issuer_public);

} // namespace com::zentravox3::ed25519
