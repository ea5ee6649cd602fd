/*
 * Limits how many logins run at once and, when full, frees a place for a newcomer from another
 * network. A holder is either in a place and counted in its networks, or aside and listed in
 * m_aside until its answer is due; m_waiting orders the placed ones that may yield. Place reaches
 * its holder by ticket under the quota's mutex, and a ticket that is gone is ignored, so late
 * calls do nothing. Functions that end logins are moved out under the lock and called after it is
 * released.
 */
#include "server/webrtc/session/login_quota.hpp"

#include <optional>
#include <utility>

#include "common/net/address_key.hpp"
#include "log/log.hpp"

namespace com::zentravox::server::webrtc {
namespace {

constexpr Log_Channel logger{};

} // namespace

// Emptying the source leaves its destructor nothing to give back, so the ticket is returned once.
Login_Quota::Place::Place(Place&& other) noexcept
    : m_quota(other.m_quota.exchange(nullptr)),
      m_address(std::move(other.m_address)),
      m_network(std::move(other.m_network)),
      m_ticket(other.m_ticket) {}

void Login_Quota::Place::reset() {
    // The exchange lets just one of several concurrent resets through.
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

Login_Quota::Give_Way Login_Quota::Place::step() {
    Login_Quota* const quota = m_quota;
    if (!quota) return {};
    const std::lock_guard lock(quota->m_mutex);
    return quota->step(m_ticket);
}

Login_Quota::Place Login_Quota::take(const ZV_Endpoint_Both& peer) {
    Networks keys = address_networks(peer);
    std::vector<Give_Way> ended;
    std::uint64_t ticket = 0;
    std::size_t held = 0;
    bool is_logged = false;
    {
        const std::lock_guard lock(m_mutex);
        end_overdue(m_clock.now(), ended);
        const auto [networks, counts] = find_networks(keys);
        held = counts.back();
        // An empty result does not mean that nobody yielded: a login put aside frees its place
        // without ending. Hence the count is checked again below.
        if (m_places == m_capacity) ended.push_back(crowd_out(networks, counts));
        if (m_places < m_capacity) {
            ticket = ++m_last_ticket;
            // With no give_way yet, it is not in m_waiting, so nobody can take its place until
            // on_give_way.
            Holder& holder = m_holders.emplace(ticket, Holder{.keys = keys}).first->second;
            place(holder);
        } else {
            // An address that already holds places has its own log pause; those with none share
            // the warning about a full server.
            is_logged = held > 0 ? is_news(keys.back(), m_clock.now()) : m_full_warning.allow(m_clock);
        }
    }
    // Without the lock, since a login that ends gives its place back.
    for (const Give_Way& end : ended) {
        if (end) end();
    }
    if (ticket != 0) return Place(*this, std::move(keys.back()), std::move(keys.front()), ticket);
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

void Login_Quota::sweep() {
    std::vector<Give_Way> ended;
    {
        // Otherwise only take does this, so without newcomers an overdue login would linger.
        const std::lock_guard lock(m_mutex);
        end_overdue(m_clock.now(), ended);
    }
    for (const Give_Way& end : ended) {
        if (end) end();
    }
}

std::pair<std::array<Login_Quota::Network*, Login_Quota::widths>, std::array<std::size_t, Login_Quota::widths>>
Login_Quota::find_networks(const Networks& keys) {
    std::pair<std::array<Network*, widths>, std::array<std::size_t, widths>> found{};
    for (std::size_t width = 0; width < widths; ++width) {
        const auto network = m_networks[width].find(keys[width]);
        if (network == m_networks[width].end()) continue;
        found.first[width] = &*network;
        found.second[width] = network->second;
    }
    return found;
}

void Login_Quota::place(Holder& holder) {
    for (std::size_t width = 0; width < widths; ++width) {
        Network& network = *m_networks[width].try_emplace(holder.keys[width], 0).first;
        ++network.second;
        holder.networks[width] = &network;
    }
    holder.since = ++m_last_move;
    ++m_places;
}

void Login_Quota::give_back(std::uint64_t ticket) {
    if (const auto holder = m_holders.find(ticket); holder != m_holders.end()) remove(holder);
}

void Login_Quota::set_give_way(std::uint64_t ticket, Give_Way give_way) {
    const auto holder = m_holders.find(ticket);
    if (holder == m_holders.end() || holder->second.give_way || !give_way) return;
    holder->second.give_way = std::move(give_way);
    // Ordered by when it took the place, not by when the function was set.
    m_waiting.emplace(holder->second.since, ticket);
}

void Login_Quota::renew(std::uint64_t ticket) {
    const auto holder = m_holders.find(ticket);
    if (holder == m_holders.end() || !holder->second.give_way || holder->second.is_aside) return;
    // The old number is the key in m_waiting, so the entry goes before the number changes.
    m_waiting.erase(holder->second.since);
    holder->second.since = ++m_last_move;
    m_waiting.emplace(holder->second.since, ticket);
}

Login_Quota::Give_Way Login_Quota::step(std::uint64_t ticket) {
    const auto found = m_holders.find(ticket);
    if (found == m_holders.end() || !found->second.give_way) return {};
    Holder& holder = found->second;
    if (!holder.is_aside) {
        holder.answer_due = m_clock.now() + step_time;
        renew(ticket);
        return {};
    }
    // Back as a newcomer of the same networks. Meanwhile it is neither put aside nor in a place.
    m_aside.erase({holder.answer_due, ticket});
    holder.is_aside = false;
    // Now in neither m_aside nor m_waiting, this holder cannot be picked by crowd_out, so the
    // reference to it stays valid.
    const auto [networks, counts] = find_networks(holder.keys);
    Give_Way ended;
    if (m_places == m_capacity) ended = crowd_out(networks, counts);
    // Still full means that crowd_out found nobody, so ended is empty and this login ends instead.
    if (m_places == m_capacity) {
        Give_Way own = std::move(holder.give_way);
        m_holders.erase(found);
        return own;
    }
    holder.answer_due = m_clock.now() + step_time;
    place(holder);
    m_waiting.emplace(holder.since, ticket);
    return ended;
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
        // With 256 places the lead is 8: if the newcomer's network holds 20, one that holds 12
        // still yields, but one that holds 11 does not. A login from the newcomer's own address
        // matches at every width and is passed over.
        if (width >= chosen_width || holder.networks[width]->second + m_lead < held[width]) continue;
        chosen = ticket;
        chosen_width = width;
        if (width == 0) break;
    }
    if (!chosen) return {};
    const auto holder = m_holders.find(*chosen);
    // Once its answer time has run out, the login ends at once; before that it loses its place but
    // goes on.
    if (m_clock.now() >= holder->second.answer_due) {
        Give_Way give_way = std::move(holder->second.give_way);
        remove(holder);
        return give_way;
    }
    unplace(holder);
    holder->second.is_aside = true;
    m_aside.emplace(holder->second.answer_due, *chosen);
    // Past this limit the login with the earliest due time ends, which may be the one just added.
    if (m_aside.size() <= m_capacity) return {};
    const auto longest = m_holders.find(m_aside.begin()->second);
    Give_Way give_way = std::move(longest->second.give_way);
    remove(longest);
    return give_way;
}

void Login_Quota::unplace(Holders::iterator holder) {
    if (const auto waiting = m_waiting.find(holder->second.since);
        waiting != m_waiting.end() && waiting->second == holder->first)
        m_waiting.erase(waiting);
    for (std::size_t width = 0; width < widths; ++width) {
        // The entry may be erased below, so the holder must not keep its pointer while aside.
        Network* const network = std::exchange(holder->second.networks[width], nullptr);
        if (--network->second == 0) m_networks[width].erase(m_networks[width].find(network->first));
    }
    --m_places;
}

void Login_Quota::remove(Holders::iterator holder) {
    // A holder put aside has already left its networks, and its pointers are null. Its answer_due
    // is part of the key in m_aside, so it must not change while the holder is there.
    if (holder->second.is_aside) {
        m_aside.erase({holder->second.answer_due, holder->first});
    } else {
        unplace(holder);
    }
    m_holders.erase(holder);
}

void Login_Quota::end_overdue(Clock::time_point now, std::vector<Give_Way>& ended) {
    // Sorted by due time, so the loop stops at the first still in time. A step at second 10 is due
    // at 12, and at 12 it counts as overdue.
    while (!m_aside.empty() && m_aside.begin()->first <= now) {
        const auto holder = m_holders.find(m_aside.begin()->second);
        ended.push_back(std::move(holder->second.give_way));
        remove(holder);
    }
}

bool Login_Quota::is_news(const std::string& address, Clock::time_point now) {
    if (const auto entry = m_quiet_until.find(address); entry != m_quiet_until.end()) {
        // An address logged at second 100 stays quiet until 110, and a refusal from then on is
        // logged again.
        if (now < entry->second) return false;
        entry->second = now + log_pause;
        return true;
    }
    // Expired entries are cleared only when the table is full. If none has expired, the address is
    // not remembered and shares one throttled warning.
    if (m_quiet_until.size() == most_refused_addresses)
        std::erase_if(m_quiet_until, [&](const auto& entry) { return entry.second <= now; });
    if (m_quiet_until.size() == most_refused_addresses) return m_crowd_warning.allow(m_clock);
    m_quiet_until.emplace(address, now + log_pause);
    return true;
}

} // namespace com::zentravox::server::webrtc
