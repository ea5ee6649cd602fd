#include "server/webrtc/session/login_quota.hpp"

#include <optional>
#include <utility>

#include "common/net/address_key.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

} // namespace

Login_Quota::Place::Place(Place&& other) noexcept
    : m_quota(other.m_quota.exchange(nullptr)),
      m_address(std::move(other.m_address)),
      m_network(std::move(other.m_network)),
      m_ticket(other.m_ticket) {}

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
    Networks keys = address_networks(peer);
    Give_Way crowded_out;
    std::uint64_t ticket = 0;
    std::size_t held = 0;
    bool is_logged = false;
    {
        const std::lock_guard lock(m_mutex);
        std::array<Network*, widths> networks{};
        std::array<std::size_t, widths> counts{};
        for (std::size_t width = 0; width < widths; ++width) {
            const auto found = m_networks[width].find(keys[width]);
            if (found == m_networks[width].end()) continue;
            networks[width] = &*found;
            counts[width] = found->second;
        }
        held = counts.back();
        if (m_places == m_capacity) crowded_out = crowd_out(networks, counts);
        if (m_places < m_capacity) {
            ticket = ++m_last_ticket;
            Holder& holder = m_holders.emplace(ticket, Holder{.since = ++m_last_move}).first->second;
            for (std::size_t width = 0; width < widths; ++width) {
                Network& network = *m_networks[width].try_emplace(keys[width], 0).first;
                ++network.second;
                holder.networks[width] = &network;
            }
            ++m_places;
        } else {
            is_logged = held > 0 ? is_news(keys.back(), m_clock.now()) : m_full_warning.allow(m_clock);
        }
    }
    if (ticket != 0) {
        Place place(*this, std::move(keys.back()), std::move(keys.front()), ticket);
        // Without the lock, since the login that gives way gives its place back.
        if (crowded_out) crowded_out();
        return place;
    }
    // Logged without the lock, since a sink may call the host.
    if (is_logged && held > 0) {
        logger.warning("refusing web logins from ", keys.back(), ", which has ", held, " under way");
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
    m_waiting.emplace(holder->second.since, ticket);
}

void Login_Quota::renew(std::uint64_t ticket) {
    const auto holder = m_holders.find(ticket);
    if (holder == m_holders.end() || !holder->second.give_way) return;
    m_waiting.erase(holder->second.since);
    holder->second.since = ++m_last_move;
    m_waiting.emplace(holder->second.since, ticket);
}

Login_Quota::Give_Way Login_Quota::crowd_out(const std::array<Network*, widths>& networks,
                                             const std::array<std::size_t, widths>& held) {
    // A scan of at most all places, the longest waiting first: the first that may give way in the widest network is
    // the one, and otherwise the first in the widest network below it where any may.
    std::optional<std::uint64_t> chosen;
    std::size_t chosen_width = widths;
    for (const auto& [since, ticket] : m_waiting) {
        const Holder& holder = m_holders.at(ticket);
        std::size_t width = 0;
        while (width < chosen_width && holder.networks[width] == networks[width]) ++width;
        if (width >= chosen_width || holder.networks[width]->second + m_lead < held[width]) continue;
        chosen = ticket;
        chosen_width = width;
        if (width == 0) break;
    }
    if (!chosen) return {};
    const auto holder = m_holders.find(*chosen);
    Give_Way give_way = std::move(holder->second.give_way);
    remove(holder);
    return give_way;
}

void Login_Quota::remove(std::unordered_map<std::uint64_t, Holder>::iterator holder) {
    if (const auto waiting = m_waiting.find(holder->second.since);
        waiting != m_waiting.end() && waiting->second == holder->first)
        m_waiting.erase(waiting);
    for (std::size_t width = 0; width < widths; ++width) {
        Network* const network = holder->second.networks[width];
        if (--network->second == 0) m_networks[width].erase(m_networks[width].find(network->first));
    }
    m_holders.erase(holder);
    --m_places;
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
