#pragma once

#include <atomic>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/encryption/ed25519/ed25519.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::server {

/// Tells the deployment's own client builds from others, by their signature of platform and version.
/// All virtual servers share one, from any thread.
class ClientVersionSignVerifier {
public:
    /// Verifying is costly, so only this many may fail between two calls of `takeTickCounter`.
    static constexpr int failures_per_tick = 10;

    explicit ClientVersionSignVerifier(const zentravox3::ed25519::Public_Key_t& key) : m_key(key) {}

    /// @return `undefined_error` for a text that is not the Base64 of a signature, `client_is_modified`, or
    ///         `can_not_verify_client_at_this_moment`.
    Error verify(std::string_view platform, std::string_view version, std::string_view signature);

    /// The number of failures since the last call.
    int takeTickCounter() { return m_failures.exchange(0); }

private:
    bool is_verified(const std::string& entry);

    const zentravox3::ed25519::Public_Key_t m_key;
    std::atomic<int> m_failures = 0;

    std::shared_mutex m_mutex;
    std::unordered_set<std::string> m_verified; ///< Each a signature followed by its message.
};

} // namespace com::zentravox::server
