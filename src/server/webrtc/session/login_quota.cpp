#include "server/webrtc/session/login_quota.hpp"

#include <algorithm>
#include <utility>

#include "common/net/address_key.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

} // namespace

Login_Quota::Place::Place(Place&& other) noexcept
    : m_quota(std::exchange(other.m_quota, nullptr)), m_address(std::move(other.m_address)), m_ticket(other.m_ticket) {}

void Login_Quota::Place::reset() {
    if (Login_Quota* const quota = std::exchange(m_quota, nullptr)) quota->give_back(m_address, m_ticket);
}

void Login_Quota::Place::on_give_way(Give_Way give_way) {
    if (!m_quota) return;
    const std::lock_guard lock(m_quota->m_mutex);
    const auto address = m_quota->m_holders.find(m_address);
    if (address == m_quota->m_holders.end()) return;
    const auto holder = std::ranges::find(address->second, m_ticket, &Holder::ticket);
    if (holder != address->second.end()) holder->give_way = std::move(give_way);
}

Login_Quota::Place Login_Quota::take(const ZV_Endpoint_Both& peer) {
    std::string address = address_key(peer);
    Give_Way crowded_out;
    std::uint64_t ticket = 0;
    std::size_t held = 0;
    bool is_logged = false;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto entry = m_holders.find(address); entry != m_holders.end()) held = entry->second.size();
        if (m_places == m_capacity) crowded_out = crowd_out(held);
        if (m_places < m_capacity) {
            ++m_places;
            ticket = ++m_last_ticket;
            m_holders[address].push_back({ticket, {}});
        } else {
            is_logged = held > 0 ? is_news(address, m_clock.now()) : m_full_warning.allow(m_clock);
        }
    }
    if (ticket != 0) {
        Place place(*this, std::move(address), ticket);
        // Without the lock, since the login that gives way gives its place back.
        if (crowded_out) crowded_out();
        return place;
    }
    // Logged without the lock, since a sink may call the host.
    if (is_logged && held > 0) {
        logger.warning("refusing web logins from ", address, ", which has ", held, " under way");
    } else if (is_logged) {
        logger.warning("refusing web logins, since ", m_capacity, " are under way");
    }
    return {};
}

std::size_t Login_Quota::size() const {
    const std::lock_guard lock(m_mutex);
    return m_places;
}

void Login_Quota::give_back(const std::string& address, std::uint64_t ticket) {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_holders.find(address);
    if (entry == m_holders.end()) return;
    const auto holder = std::ranges::find(entry->second, ticket, &Holder::ticket);
    if (holder == entry->second.end()) return;
    entry->second.erase(holder);
    --m_places;
    if (entry->second.empty()) m_holders.erase(entry);
}

Login_Quota::Give_Way Login_Quota::crowd_out(std::size_t held) {
    auto crowded = m_holders.end();
    for (auto entry = m_holders.begin(); entry != m_holders.end(); ++entry) {
        const std::size_t size = entry->second.size();
        if (size > held + 1 && (crowded == m_holders.end() || size > crowded->second.size())) crowded = entry;
    }
    if (crowded == m_holders.end()) return {};
    auto& holders = crowded->second;
    const auto oldest = std::ranges::find_if(holders, [](const Holder& holder) { return !!holder.give_way; });
    if (oldest == holders.end()) return {};

    Give_Way give_way = std::move(oldest->give_way);
    holders.erase(oldest);
    if (holders.empty()) m_holders.erase(crowded);
    --m_places;
    return give_way;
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
