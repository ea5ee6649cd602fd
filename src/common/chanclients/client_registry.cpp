/*
 * Stores the clients by ID, with a null pointer standing for a dead ID. The map, the queue of dead
 * IDs and the nickname list must agree: each queued ID has a null entry, and expiry removes both.
 */
#include "common/chanclients/client_registry.hpp"

#include <limits>
#include <utility>

namespace com::zentravox {

ClientID Client_Registry::getNewClientID() {
    constexpr auto last_id = std::numeric_limits<ClientID>::max();
    purge_dead_clients();
    // Dead IDs count here too. Without this test the loop below would never end once all IDs are
    // taken.
    if (m_ClientList.size() >= last_id) return 0;
    do {
        // After 65535 comes 1, since 0 means no ID.
        m_iClientIDSeq = m_iClientIDSeq == last_id ? 1 : m_iClientIDSeq + 1;
    } while (is_taken(m_iClientIDSeq));
    return m_iClientIDSeq;
}

void Client_Registry::purge_dead_clients() {
    const auto now = m_clock.now();
    // The queue is in order of death, so the first unexpired entry ends the search.
    while (!m_dead_clients.empty() && m_dead_clients.front().m_DeadSince + dead_time <= now) {
        m_ClientList.erase(m_dead_clients.front().id);
        m_dead_clients.pop_front();
    }
}

Client* Client_Registry::find(ClientID id) const {
    const auto entry = m_ClientList.find(id);
    return entry != m_ClientList.end() ? entry->second.get() : nullptr;
}

Client& Client_Registry::add(std::unique_ptr<Client> client) {
    claim_nickname(*client);
    auto& entry = m_ClientList[client->getClientID()];
    entry = std::move(client);
    return *entry;
}

void Client_Registry::removeClient(ClientID id, bool keep_id_dead) {
    // A dying client calls out to its connection, so it goes only when the books are right again.
    const auto client = std::move(m_ClientList.at(id));
    // Moving the pointer out left a null entry, which already marks the ID as dead.
    if (keep_id_dead) {
        m_dead_clients.push_back({id, m_clock.now()});
    } else {
        m_ClientList.erase(id);
    }
}

void Client_Registry::clear() {
    // The clients die at the end of the function, when the lists are already empty.
    const auto clients = std::exchange(m_ClientList, {});
    m_dead_clients.clear();
    m_ClientNickNameList.clear();
}

void Client_Registry::claim_nickname(const Client& client) {
    m_ClientNickNameList.emplace(client.nickname(), client.getClientID());
}

bool Client_Registry::release_nickname(const Client& client) {
    const auto entry = m_ClientNickNameList.find(client.nickname());
    if (entry == m_ClientNickNameList.end() || entry->second != client.getClientID()) return false;
    m_ClientNickNameList.erase(entry);
    return true;
}

} // namespace com::zentravox
