#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "crypto_backend/ecc/ecc.hpp"
#include "server/extras/tokens/jwt.hpp"

// ECDSA over P-256 with SHA-256 (RFC 7518), and its public keys as JSON Web Keys (RFC 7517).
// A header, key or signature that is malformed gives "invalid parameter"; a false signature "invalid checksum".
namespace com::zentravox::jwx {

using zentravox3::voxnative_crypto::Cryptlib;
using zentravox3::voxnative_crypto::p256;

/// Null on failure.
Json public_key_to_jwk(const p256::Public_Key& key);

/// The key in a header's "jwk".
Result<p256::Public_Key> public_key_from_jwk_header(const Cryptlib& cryptlib, const Json& header);

Error es256_verify(const Json& header, const p256::Public_Key& key, std::string_view signing_input,
                   std::string_view signature);

/// Proves only that the sender holds the key that the header shows. Whether to trust that key is the caller's affair.
Error verify_with_embedded_jwk(const Cryptlib& cryptlib, const Json& header, std::string_view signing_input,
                               std::string_view signature);

/// A `Sign_Function` with its own copy of the key.
class ES256Signer {
public:
    ES256Signer(const Cryptlib& cryptlib, const p256::Private_Key& key);

    Result<std::string> sign(const Json& header, std::string_view signing_input) const;

    Result<std::string> operator()(const Json& header, std::string_view signing_input) const {
        return sign(header, signing_input);
    }

private:
    std::shared_ptr<const p256::Private_Key> m_key;
};

/// A `Verify_Function` with its own copy of the key.
class ES256Verifier {
public:
    ES256Verifier(const Cryptlib& cryptlib, const p256::Public_Key& key);

    Error operator()(const Json& header, std::string_view signing_input, std::string_view signature) const {
        return es256_verify(header, *m_key, signing_input, signature);
    }

private:
    std::shared_ptr<const p256::Public_Key> m_key;
};

} // namespace com::zentravox::jwx
