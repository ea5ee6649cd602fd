/*
 * Accepts a signature at once if it was verified before with the same message, and otherwise
 * spends an Ed25519 check on it. Successes are remembered in a set, while failures use up a budget
 * that `takeTickCounter` resets.
 */
#include "server/virtual_server/version_verifier.hpp"

#include <algorithm>
#include <mutex>

#include "base/bytes.hpp"
#include "common/encryption/crypt.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server {

namespace ed25519 = zentravox3::ed25519;

constexpr std::size_t longest_message = 100;

Error ClientVersionSignVerifier::verify(std::string_view platform, std::string_view version,
                                        std::string_view signature_text) {
    ed25519::Signature_t signature;
    const auto decoded = Crypt::decodeBase64(signature_text, signature.size());
    if (!decoded || decoded->size() != signature.size()) return Error::undefined_error;
    std::ranges::copy(*decoded, signature.begin());

    const std::string message = concat(platform, version);
    if (message.size() > longest_message) return Error::client_is_modified;

    // The signature has a fixed length, so the entry shows where the message begins.
    std::string entry = concat(text_of(signature), message);
    if (is_verified(entry)) return Error::ok;
    // Asked after the lookup, so that builds already verified still pass once the budget is spent.
    if (m_failures >= failures_per_tick) return Error::can_not_verify_client_at_this_moment;

    if (ed25519::verify(signature, bytes_of(message).data(), message.size(), m_key) != ed25519::ErrorCode::OK) {
        ++m_failures;
        return Error::client_is_modified;
    }
    // Taken only now, so that the costly check holds up no other thread.
    const std::lock_guard lock(m_mutex);
    m_verified.insert(std::move(entry));
    return Error::ok;
}

bool ClientVersionSignVerifier::is_verified(const std::string& entry) {
    const std::shared_lock lock(m_mutex);
    return m_verified.contains(entry);
}

} // namespace com::zentravox::server
