/*
 * Holds a virtual server's identity and certificate, and derives from them the short-lived
 * credentials of its handshakes. set_credentials must come first; after that, getEphemeralCertData
 * hands out a cached result and has renew_cert_data replace it once it is over a second old. The
 * X25519 key pair is cached in the same way but does not depend on the credentials. One mutex
 * guards it all.
 */
#include "server/net/certificate_store.hpp"

#include <mutex>
#include <utility>

#include "common/encryption/crypt.hpp"
#include "common/encryption/key_manager.hpp"

namespace com::zentravox::server::net {

using zentravox3::certificates::Certificate_Chain;
using zentravox3::certificates::Certificate_Data;
using zentravox3::certificates::ErrorCode;

namespace {

constexpr std::chrono::seconds cache_time{1};
constexpr unsigned validity_seconds = 12 * 60 * 60;

ErrorCode serialize(const Certificate_Chain& chain, Bytes& bytes) {
    unsigned length = 4096;
    ErrorCode result;
    do {
        bytes.resize(length);
        // The length goes in as the room available and comes back as the size used or needed.
        // Another round follows only if more room is asked for than was given, so other errors end
        // the loop.
        result = chain.serialize(bytes.data(), length);
    } while (result == ErrorCode::WRITE_BEYOND_EOF && length > bytes.size());
    bytes.resize(length);
    return result;
}

} // namespace

Log_Throttle& Certificate_Store::shared_certificate_errors() {
    static constinit Log_Throttle throttle{std::chrono::seconds(60)};
    return throttle;
}

void Certificate_Store::set_credentials(KeyManager& identity, Certificate_Data certificate) {
    const std::lock_guard lock(m_mutex);
    m_identity = &identity;
    m_certificate = std::move(certificate);
    // Otherwise handshakes could go on with the old certificate for up to a second.
    m_cert_data.reset();
}

std::string Certificate_Store::omega() const {
    const std::shared_lock lock(m_mutex);
    return m_identity ? m_identity->getPublicKey() : std::string();
}

bool Certificate_Store::is_fresh(Clock::time_point created) const {
    return m_clock.now() - created <= cache_time;
}

std::shared_ptr<const Cert_Data> Certificate_Store::getEphemeralCertData() {
    const auto is_cached = [this] { return m_cert_data && is_fresh(m_cert_data->created); };
    if (const std::shared_lock lock(m_mutex); is_cached()) return m_cert_data;

    std::unique_lock lock(m_mutex);
    // Another thread may have renewed the data between the two locks. Without this second look,
    // each thread of a burst would create its own.
    if (is_cached()) return m_cert_data;
    if (!m_certificate.is_assigned()) {
        lock.unlock();
        m_log.error("Creating the ephemeral certificate failed: the certificate is missing");
        return nullptr;
    }
    const ErrorCode result = renew_cert_data();
    if (result == ErrorCode::OK) return m_cert_data;
    lock.unlock();
    if (m_certificate_errors.allow(m_clock)) {
        m_log.error("Creating the ephemeral certificate failed: ", error_str(result));
    }
    return nullptr;
}

ErrorCode Certificate_Store::renew_cert_data() {
    Cert_Data data;
    // The certificate's validity needs calendar time, while the cache's age is measured with
    // now().
    const std::time_t now = std::chrono::system_clock::to_time_t(m_clock.calendar_now());
    Bytes chain;
    ErrorCode result = m_certificate.create_ephemeral_certificate_in_range(validity_seconds, data.ephemeral, now);
    if (result == ErrorCode::OK) result = serialize(data.ephemeral.get_certificate_chain(), chain);
    if (result != ErrorCode::OK) return result;

    data.l = Crypt::encodeBase64(chain);
    // The signature covers the raw chain, not its Base64 text. The identity is set here, since
    // set_credentials stores it along with the certificate.
    data.proof = Crypt::encodeBase64(m_identity->sign(chain.data(), chain.size()));
    data.created = m_clock.now();
    // Replaced as a whole and only on success, so handshakes that still hold the former data are
    // not disturbed.
    m_cert_data = std::make_shared<const Cert_Data>(std::move(data));
    return ErrorCode::OK;
}

X25519_Key_Pair Certificate_Store::getEphemeralX25519Key() {
    const std::lock_guard lock(m_mutex);
    if (!m_x25519 || !is_fresh(m_x25519->created)) {
        const auto key = voxnative_crypto::c25519::C25519_Private_Key::random();
        m_x25519 = {key, key.public_key(), m_clock.now()};
    }
    return *m_x25519;
}

} // namespace com::zentravox::server::net
