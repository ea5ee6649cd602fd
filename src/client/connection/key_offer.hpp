#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/encryption/certificates/generic_key.hpp"
#include "crypto_backend/c25519.hpp"
#include "log/log.hpp"

namespace com::zentravox::client {

/// The two ways to agree on a connection's keys.
enum class Key_Scheme {
    ed25519, ///< "initivexpand2". The server proves its identity, by signing its certificate chain with it.
    x25519,  ///< "initivxalpha". It signs a fresh key with the chain's last one, and only names its identity.
};

/// The server's half of a key agreement, with all its proofs checked.
struct Key_Offer {
    Bytes beta;        ///< Its part of the IV.
    std::string omega; ///< Its identity's public key, as it was sent.
    zentravox3::zvxcert::Public_Key ephemeral_key;
    voxnative_crypto::c25519::Bytes epsilon{}; ///< Only with X25519.
};

/// Reads and checks a key-agreement command, and logs what is wrong with it.
/// @param now  In seconds since 1970.
Error read_key_offer(const ParameterParser& command, Key_Scheme scheme, std::uint64_t now, const Log_Channel& log,
                     Key_Offer& offer);

} // namespace com::zentravox::client
