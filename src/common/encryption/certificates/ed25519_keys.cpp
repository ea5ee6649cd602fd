#include "common/encryption/certificates/ed25519_keys.hpp"

#include <stdexcept>

namespace com::zentravox3::certificates {

void throw_error(ErrorCode code) {
    using enum ed25519::ErrorCode;
    if (code == READ_BEYOND_EOF || code == WRITE_BEYOND_EOF || code == INDEX_OUT_OF_RANGE) {
        throw std::out_of_range(error_str(code));
    }
    throw std::runtime_error(error_str(code));
}

void Ed25519::initialize(const voxnative_crypto::Cryptlib& cryptlib, ed25519::Seed_Routine seed_routine) {
    ed25519::initialize(cryptlib, seed_routine);
}

void Ed25519::finalize() {
    ed25519::finalize();
}

void Ed25519::create_keypair(Public_Key& public_key, Private_Key& private_key) {
    if (const auto error = ed25519::create_keypair_seeded(public_key.key, private_key.key)) throw_error(error);
    public_key.type = private_key.type = zvxcert::Key_Type::FULL_ED25519;
}

Public_Key Ed25519::create_public_from_private_key(const Private_Key& private_key) {
    ed25519::Public_Key_t public_key;
    ed25519::create_public_from_private_key(public_key, private_key.key);
    return Public_Key(public_key);
}

ErrorCode Ed25519::calc_shared_secret(ed25519::Shared_Secret_t& secret, const Public_Key& public_key,
                                      const Private_Key& private_key) {
    if (!public_key.is_ed25519() || !private_key.is_ed25519()) return ErrorCode::INVALID_KEY;
    return ed25519::calc_shared_secret(secret, public_key.key, private_key.key);
}

} // namespace com::zentravox3::certificates
