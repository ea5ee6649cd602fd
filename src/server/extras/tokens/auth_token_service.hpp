#pragma once

#include <string>
#include <string_view>

#include "server/extras/tokens/es256.hpp"

namespace com::zentravox {

struct Auth_Token_Claims {
    std::string subject; ///< A client's unique identifier.
    jwx::Time issued_at;
    jwx::Time expires_at;

    bool operator==(const Auth_Token_Claims&) const = default;
};

/// Throws if the text is not the Base64 of an exported key pair.
jwx::p256::Key_Pair read_p256_keypair_base64(const jwx::Cryptlib& cryptlib, std::string_view text);

/// Issues and verifies ES256 tokens that state a client's identity for a time span. Threads may share it.
class Auth_Token_Service {
public:
    static Auth_Token_Service create(const jwx::Cryptlib& cryptlib, const jwx::p256::Public_Key& public_key,
                                     const jwx::p256::Private_Key& private_key);

    static Auth_Token_Service create(const jwx::Cryptlib& cryptlib, const jwx::p256::Key_Pair& keys) {
        return create(cryptlib, keys.public_key, keys.private_key);
    }

    static Auth_Token_Service create(const jwx::Cryptlib& cryptlib, std::string_view key_pair_base64) {
        return create(cryptlib, read_p256_keypair_base64(cryptlib, key_pair_base64));
    }

    /// Throws if the subject is not UTF-8.
    std::string sign(const Auth_Token_Claims& claims) const;

    /// Accepts only this service's key. It does NOT look at the clock: the caller must check `expires_at`.
    jwx::Result<Auth_Token_Claims> verify(std::string_view token) const;

private:
    Auth_Token_Service() = default;

    jwx::Json m_jwk;
    jwx::Sign_Function m_signer;
    jwx::Verify_Function m_verifier;
};

} // namespace com::zentravox
