#pragma once

#include "common/encryption/certificates/generic_key.hpp"

/// The classes through which the rest of the system uses certificates.
namespace com::zentravox3::certificates {

using zvxcert::ErrorCode;
using zvxcert::Private_Key;
using zvxcert::Public_Key;
using zvxcert::Reconstruction_Data;
using zvxcert::Seed;

/// Throws the code's name: as std::out_of_range for an end or an index that was passed, else as std::runtime_error.
[[noreturn]] void throw_error(ErrorCode code);

/// The Ed25519 operations on `Generic_Key`.
class Ed25519 {
public:
    static void initialize(const voxnative_crypto::Cryptlib& cryptlib,
                           ed25519::Seed_Routine seed_routine = ed25519::create_seed);
    static void finalize();

    /// Throws if the seed routine fails.
    static void create_keypair(Public_Key& public_key, Private_Key& private_key);

    static Public_Key create_public_from_private_key(const Private_Key& private_key);

    static ErrorCode calc_shared_secret(ed25519::Shared_Secret_t& secret, const Public_Key& public_key,
                                        const Private_Key& private_key);
};

} // namespace com::zentravox3::certificates
