#include "server/webrtc/session/login_quota.hpp"

#include <utility>

#include "common/net/address_key.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

} // namespace

Login_Quota::Place::Place(Place&& other) noexcept
    : m_quota(other.m_quota.exchange(nullptr)), m_address(std::move(other.m_address)), m_ticket(other.m_ticket) {}

void Login_Quota::Place::reset() {
    if (Login_Quota* const quota = m_quota.exchange(nullptr)) {
        const std::lock_guard lock(quota->m_mutex);
        quota->give_back(m_ticket);
    }
}

void Login_Quota::Place::on_give_way(Give_Way give_way) {
    if (Login_Quota* const quota = m_quota) {
        const std::lock_guard lock(quota->m_mutex);
        quota->set_give_way(m_ticket, std::move(give_way));
    }
}

void Login_Quota::Place::renew() {
    if (Login_Quota* const quota = m_quota) {
        const std::lock_guard lock(quota->m_mutex);
        quota->renew(m_ticket);
    }
}

Login_Quota::Place Login_Quota::take(const ZV_Endpoint_Both& peer) {
    std::string address = address_key(peer);
    Give_Way crowded_out;
    std::uint64_t ticket = 0;
    std::size_t held = 0;
    bool is_logged = false;
    {
        const std::lock_guard lock(m_mutex);
        if (const auto holding = m_holdings.find(address); holding != m_holdings.end()) held = holding->second.places;
        if (m_places == m_capacity) crowded_out = crowd_out(address, held);
        if (m_places < m_capacity) {
            ticket = ++m_last_ticket;
            Holding& holding = m_holdings[address];
            unrank(address, holding);
            ++holding.places;
            rank(address, holding);
            m_holders.emplace(ticket, Holder{.address = address, .since = ++m_last_move});
            ++m_places;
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

void Login_Quota::give_back(std::uint64_t ticket) {
    if (const auto holder = m_holders.find(ticket); holder != m_holders.end()) remove(holder);
}

void Login_Quota::set_give_way(std::uint64_t ticket, Give_Way give_way) {
    const auto holder = m_holders.find(ticket);
    if (holder == m_holders.end() || holder->second.give_way || !give_way) return;
    holder->second.give_way = std::move(give_way);
    Holding& holding = m_holdings.at(holder->second.address);
    unrank(holder->second.address, holding);
    holding.waiting.emplace(holder->second.since, ticket);
    rank(holder->second.address, holding);
}

void Login_Quota::renew(std::uint64_t ticket) {
    const auto holder = m_holders.find(ticket);
    if (holder == m_holders.end() || !holder->second.give_way) return;
    Holding& holding = m_holdings.at(holder->second.address);
    unrank(holder->second.address, holding);
    holding.waiting.erase(holder->second.since);
    holder->second.since = ++m_last_move;
    holding.waiting.emplace(holder->second.since, ticket);
    rank(holder->second.address, holding);
}

Login_Quota::Give_Way Login_Quota::crowd_out(const std::string& address, std::size_t held) {
    // The newcomer's own logins would only make way for each other, so the largest holder besides it gives way.
    auto largest = m_ranks.begin();
    if (largest != m_ranks.end() && largest->address == address) ++largest;
    if (largest == m_ranks.end() || largest->places + m_lead < held) return {};
    const auto holder = m_holders.find(m_holdings.at(largest->address).waiting.begin()->second);
    Give_Way give_way = std::move(holder->second.give_way);
    remove(holder);
    return give_way;
}

void Login_Quota::remove(std::unordered_map<std::uint64_t, Holder>::iterator holder) {
    const auto holding = m_holdings.find(holder->second.address);
    unrank(holding->first, holding->second);
    if (const auto waiting = holding->second.waiting.find(holder->second.since);
        waiting != holding->second.waiting.end() && waiting->second == holder->first)
        holding->second.waiting.erase(waiting);
    if (--holding->second.places == 0) {
        m_holdings.erase(holding);
    } else {
        rank(holding->first, holding->second);
    }
    m_holders.erase(holder);
    --m_places;
}

void Login_Quota::unrank(const std::string& address, const Holding& holding) {
    if (!holding.waiting.empty()) m_ranks.erase({holding.places, holding.waiting.begin()->first, address});
}

void Login_Quota::rank(const std::string& address, const Holding& holding) {
    if (!holding.waiting.empty()) m_ranks.insert({holding.places, holding.waiting.begin()->first, address});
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
