#pragma once

#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include <string>

#include "base/bytes.hpp"
#include "server/webrtc/dtls/shared_key.hpp"
#include "server/webrtc/dtls/tls_library.hpp"

namespace com::zentravox::server::webrtc {

/// An X.509 certificate and its private key. Every failure throws std::runtime_error.
class Certificate {
public:
    virtual ~Certificate() = default;

    /// As a session description names it: "sha-256 4F:2A:…".
    std::string fingerprint() const;

    Byte_View der() const { return {m_chain.get()->raw.p, m_chain.get()->raw.len}; }
    Bytes key_der();

    mbedtls_x509_crt* chain() { return m_chain.get(); }
    mbedtls_pk_context* key() { return m_key.get(); }

protected:
    Certificate() = default;

private:
    Mbedtls_Object<mbedtls_x509_crt, mbedtls_x509_crt_init, mbedtls_x509_crt_free> m_chain;
    Private_Key m_key;
};

struct Certificate_Texts {
    std::string certificate; ///< PEM.
    std::string key;         ///< PEM.
};

/// A virtual server's own, which a browser meets on its second connection.
class Main_Certificate final : public Certificate {
public:
    explicit Main_Certificate(const Certificate_Texts& texts);
};

/// The one that all servers of a deployment show at login, and whose fingerprint their pages know. Each handshake
/// signs with its key, and so several may sign at once.
class Login_Certificate final : public Certificate {
public:
    /// @param signers  How many handshakes may sign at the same time. The random generator must outlive it.
    Login_Certificate(Byte_View certificate_der, Byte_View key_der, Random& random, std::size_t signers = 1);

private:
    Shared_Rsa_Key m_shared_key;
};

/// A new RSA key, and a certificate for it that is valid from yesterday for fifty years.
Certificate_Texts makeSelfSignedCertificate(Random& random, const std::string& subject, unsigned key_bits = 2048);

} // namespace com::zentravox::server::webrtc
