/*
 * Collects the latest voice times on each tick that is due, then sweeps the talking clients and
 * drops those that have gone silent. `m_talking` holds the clients whose flag was switched on, so
 * the flag is set only when it changes.
 */
#include "server/virtual_server/talk_tracker.hpp"

#include <algorithm>

namespace com::zentravox::server {
namespace {

constexpr std::uint64_t tick_interval = 100;
constexpr std::uint64_t idle_refresh_interval = 500;
constexpr std::uint64_t silence_that_ends_talking = 300;

/// Starts the interval anew once it is over. A clock that has not moved forward counts as reset.
bool restart_if_over(std::uint64_t& start, std::uint64_t interval, std::uint64_t now) {
    // With a start of 1000 and an interval of 100, 1100 is still within it and 1101 is over.
    if (start < now && now - start <= interval) return false;
    start = now;
    return true;
}

} // namespace

bool Talk_Tracker::tick(std::uint64_t now) {
    if (!restart_if_over(m_last_tick, tick_interval, now)) return false;
    const bool refresh = restart_if_over(m_last_refresh, idle_refresh_interval, now);

    note_voice();
    std::erase_if(m_talking, [&](const auto& talker) {
        const auto [client, latest] = talker;
        // The first test also keeps the unsigned difference from wrapping. Voice from 1000 ends
        // talking at 1300.
        const bool silent = now < latest || now - latest >= silence_that_ends_talking;
        if (silent || refresh) note_activity(client, std::min(latest, now));
        if (silent) setClientTalking(false, client);
        return silent;
    });
    return true;
}

void Talk_Tracker::note_voice() {
    for (const auto& [client, time] : m_server.voice.take_last_voice()) {
        const auto [talker, is_new] = m_talking.try_emplace(client, time);
        // A known talker keeps its entry, and an older time must not set it back.
        talker->second = std::max(talker->second, time);
        if (is_new) setClientTalking(true, client);
    }
}

void Talk_Tracker::setClientTalking(bool talking, ClientID id) {
    if (Client* client = m_server.tree->getClient(id)) client->setTalkingStatus(talking);
}

void Talk_Tracker::note_activity(ClientID id, std::uint64_t time) {
    if (Client* client = m_server.tree->getClient(id)) client->updateClientIdleTimeWith(time);
}

} // namespace com::zentravox::server
