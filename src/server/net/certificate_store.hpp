#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>

#include "base/clock.hpp"
#include "common/encryption/certificates/certificate_data.hpp"
#include "crypto_backend/c25519.hpp"
#include "log/log.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox {

class KeyManager;

/// What a server proves itself with in a handshake.
struct Cert_Data {
    zentravox3::certificates::Certificate_Data ephemeral; ///< The server's chain and one more key pair at its end.
    std::string l;                                        ///< That chain, in Base64.
    std::string proof;                                    ///< The identity's signature of it; empty without one.
    Clock::time_point created;
};

} // namespace com::zentravox

namespace com::zentravox::server::net {

struct X25519_Key_Pair {
    voxnative_crypto::c25519::C25519_Private_Key private_key;
    voxnative_crypto::c25519::C25519_Public_Key public_key;
    Clock::time_point created;
};

/// A virtual server's credentials, and the short-lived keys that its handshakes use. Each is kept for a second, so
/// that a burst of logins pays for them once. Any thread may use it.
class Certificate_Store {
public:
    /// What keeps the failures with the certificate to a line a minute. All virtual servers have the same certificate,
    /// and so the same trouble with it: by default their stores share one.
    static Log_Throttle& shared_certificate_errors();

    Certificate_Store(const Clock& clock, Log_Channel log,
                      Log_Throttle& certificate_errors = shared_certificate_errors())
        : m_clock(clock), m_log(log), m_certificate_errors(certificate_errors) {}

    /// The identity must outlive the store. Without a certificate every handshake fails.
    void set_credentials(KeyManager& identity, zentravox3::certificates::Certificate_Data certificate);

    /// The identity's public key.
    std::string omega() const;

    /// Null after a failure, which is logged.
    std::shared_ptr<const Cert_Data> getEphemeralCertData();

    X25519_Key_Pair getEphemeralX25519Key();

private:
    bool is_fresh(Clock::time_point created) const;
    zentravox3::certificates::ErrorCode renew_cert_data();

    const Clock& m_clock;
    const Log_Channel m_log;
    Log_Throttle& m_certificate_errors;

    mutable std::shared_mutex m_mutex; ///< Guards what follows.
    KeyManager* m_identity = nullptr;
    zentravox3::certificates::Certificate_Data m_certificate;
    std::shared_ptr<const Cert_Data> m_cert_data;
    std::optional<X25519_Key_Pair> m_x25519;
};

} // namespace com::zentravox::server::net
