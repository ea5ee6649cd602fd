/*
 * Tracks which client IDs and nicknames are online under each unique identifier, and keeps the
 * last nickname for a while after everyone has left. `add` creates an entry, `remove` empties it
 * but leaves it in the map, and `cleanup` erases it once it has been unused for the retention
 * time. Lookups go through `refresh`, so asking about an identity also prolongs its stay. The
 * public methods take the mutex themselves, and `refresh` relies on its caller holding it.
 */
#include "server/tree/client_id_cache.hpp"

#include <algorithm>

#include "log/log.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server {
namespace {

constexpr auto log_channel = "ClientIDCache";

std::string describe(const Client& client) {
    return concat(client.getClientID(), ' ', client.unique_identifier());
}

} // namespace

// `last_seen` is not set here: `cleanup` spares entries with somebody online, and `remove` sets it
// when a client leaves.
Error ClientIDCache::add(const Client& client) {
    if (client.getClientID() == 0) return Error::invalid_client_id;

    const std::scoped_lock lock(m_mutex);
    auto& online = m_items[client.unique_identifier()].online;
    const bool id_check = std::ranges::find(online, client.getClientID(), &Online_Info::id) == online.end();
    ZVX_ASSERT(id_check, log_channel, describe(client));
    online.push_back({client.getClientID(), client.nickname()});
    return Error::ok;
}

Error ClientIDCache::remove(const Client& client) {
    const std::scoped_lock lock(m_mutex);
    auto* item = refresh(client.unique_identifier());
    if (!item) return Error::invalid_client_id;
    ZVX_ASSERT(!item->online.empty(), log_channel, describe(client));

    const auto entry = std::ranges::find(item->online, client.getClientID(), &Online_Info::id);
    if (entry == item->online.end()) return Error::invalid_client_id;
    // The name is taken before the erase, which destroys the entry. With several clients online,
    // the last one to leave decides the name that remains.
    item->parting_nickname = std::move(entry->nickname);
    item->online.erase(entry);
    return Error::ok;
}

// Uses a plain find, so a change of name does not count as a sighting. Only the entry with this
// client's ID changes, not others of the same identity.
void ClientIDCache::editNickname(const Client& client) {
    const std::scoped_lock lock(m_mutex);
    const auto item = m_items.find(client.unique_identifier());
    if (item == m_items.end()) return;
    for (auto& entry : item->second.online) {
        if (entry.id == client.getClientID()) entry.nickname = client.nickname();
    }
}

// An empty result can mean an unknown identity or one that is offline but still remembered.
std::vector<ClientID> ClientIDCache::getClientIDs(const std::string& identity) {
    const std::scoped_lock lock(m_mutex);
    std::vector<ClientID> ids;
    if (const auto* item = refresh(identity)) {
        for (const auto& entry : item->online) ids.push_back(entry.id);
    }
    return ids;
}

// Of several clients online, the one added last gives the name: after "A" and then "B" it is "B".
// If "B" leaves first and "A" after it, the answer is "A".
std::pair<Error, std::string> ClientIDCache::getNickname(const std::string& identity) {
    const std::scoped_lock lock(m_mutex);
    const auto* item = refresh(identity);
    if (!item) return {Error::invalid_client_id, {}};
    return {Error::ok, item->online.empty() ? item->parting_nickname : item->online.back().nickname};
}

void ClientIDCache::cleanup() {
    const auto time = now();
    const std::scoped_lock lock(m_mutex);
    // Frequent calls are cheap, as the map is scanned at most once per interval.
    if (time < m_last_cleanup + cleanup_interval) return;
    m_last_cleanup = time;
    std::erase_if(m_items, [&](const auto& entry) {
        // With a retention of 60 seconds, an identity last seen at 100 is kept at 159 and erased
        // at 160.
        return entry.second.online.empty() && time >= entry.second.last_seen + retention;
    });
}

ClientIDCache::ClientIDCacheItem* ClientIDCache::refresh(const std::string& identity) {
    const auto entry = m_items.find(identity);
    if (entry == m_items.end()) return nullptr;
    entry->second.last_seen = now();
    return &entry->second;
}

std::chrono::sys_seconds ClientIDCache::now() const {
    return std::chrono::floor<std::chrono::seconds>(m_clock.calendar_now());
}

} // namespace com::zentravox::server
