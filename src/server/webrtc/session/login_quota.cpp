#include "server/webrtc/session/login_quota.hpp"

#include <utility>

#include "log/log.hpp"
#include "server/net/request_counter.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

} // namespace

Login_Quota::Place::Place(Place&& other) noexcept
    : m_quota(std::exchange(other.m_quota, nullptr)), m_address(std::move(other.m_address)) {}

void Login_Quota::Place::reset() {
    if (Login_Quota* const quota = std::exchange(m_quota, nullptr)) quota->give_back(m_address);
}

Login_Quota::Place Login_Quota::take(const ZV_Endpoint_Both& peer) {
    std::string address = net::address_key(peer);
    bool is_address_full = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto entry = m_places_by_address.find(address);
        is_address_full = entry != m_places_by_address.end() && entry->second == most_places_per_address;
        if (is_address_full) {
            if (!is_news(address, m_clock.now())) return {};
        } else if (m_places < most_places) {
            ++m_places_by_address[address];
            ++m_places;
            return {*this, std::move(address)};
        }
    }
    // Logged without the lock, since a sink may call the host.
    if (is_address_full) {
        logger.warning("refusing web logins from ", peer.get_ip_address(), ", which has ", most_places_per_address,
                       " under way");
    } else if (m_full_warning.allow(m_clock)) {
        logger.warning("refusing web logins, since ", most_places, " are under way");
    }
    return {};
}

std::size_t Login_Quota::size() const {
    const std::lock_guard lock(m_mutex);
    return m_places;
}

void Login_Quota::give_back(const std::string& address) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_places_by_address.find(address);
    if (entry == m_places_by_address.end()) return;
    --m_places;
    if (--entry->second == 0) m_places_by_address.erase(entry);
}

bool Login_Quota::is_news(const std::string& address, Clock::time_point now) {
    if (const auto entry = m_quiet_until.find(address); entry != m_quiet_until.end()) {
        if (now < entry->second) return false;
        entry->second = now + log_pause;
        return true;
    }
    if (m_quiet_until.size() == most_refused_addresses)
        std::erase_if(m_quiet_until, [&](const auto& entry) { return entry.second <= now; });
    if (m_quiet_until.size() == most_refused_addresses) return m_crowd_warning.allow(m_clock);
    m_quiet_until.emplace(address, now + log_pause);
    return true;
}

} // namespace com::zentravox::server::webrtc
