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
        const auto entry = m_addresses.find(address);
        is_address_full = entry != m_addresses.end() && entry->second.places == most_places_per_address;
        if (is_address_full) {
            const Clock::time_point now = m_clock.now();
            if (now < entry->second.quiet_until) return {};
            entry->second.quiet_until = now + log_pause;
        } else if (m_places < most_places) {
            ++m_addresses[address].places;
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
    const auto entry = m_addresses.find(address);
    if (entry == m_addresses.end()) return;
    --m_places;
    if (--entry->second.places == 0) m_addresses.erase(entry);
}

} // namespace com::zentravox::server::webrtc
