#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/net/address_key.hpp"

namespace com::zentravox::server::net {

/// Counts the requests of each peer address (`address_key`). Any thread may use it.
class Request_Counter {
public:
    void set_limit(std::uint32_t limit) {
        const std::lock_guard lock(m_mutex);
        m_limit = limit;
    }

    /// Counts one, and tells whether it is within the limit.
    bool count(const ZV_Endpoint_Both& peer) {
        std::string key = address_key(peer);
        const std::lock_guard lock(m_mutex);
        return m_counts[std::move(key)]++ < m_limit;
    }

    void clear() {
        const std::lock_guard lock(m_mutex);
        if (!m_counts.empty()) m_counts = Counts();
    }

private:
    using Counts = std::unordered_map<std::string, std::uint32_t>;

    std::mutex m_mutex; ///< Guards what follows.
    std::uint32_t m_limit = 1;
    Counts m_counts;
};

} // namespace com::zentravox::server::net
