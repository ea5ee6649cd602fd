/*
 * Keeps a server's connections by address and carries each from open through begin_login and
 * accept to its end, under one mutex. A connection whose final packet is unacknowledged waits in
 * m_leaving and keeps its address and ID until it is ended or a newcomer claims one of them. The
 * pending count in the limiter follows the entries: open adds to it, and either accept or erase
 * takes it back.
 */
#include "server/net/endpoint_table.hpp"

#include <utility>

namespace com::zentravox::server::net {

std::shared_ptr<Connection> Endpoint_Table::find(const ZV_Endpoint_Both& peer) const {
    const std::lock_guard lock(m_mutex);
    const auto entry = m_entries.find(peer);
    return entry != m_entries.end() ? entry->second.connection : nullptr;
}

bool Endpoint_Table::open(std::shared_ptr<Connection> connection) {
    const ZV_Endpoint_Both peer = connection->getRemoteEndpoint();
    const std::lock_guard lock(m_mutex);
    // Must precede the insertion, which fails while a leaver still holds the address.
    end_leavers_at(peer);
    if (!m_entries.try_emplace(peer, Entry{std::move(connection)}).second) return false;
    m_limiter.addPendingConnection(peer);
    return true;
}

bool Endpoint_Table::begin_login(const Connection& connection) {
    const std::lock_guard lock(m_mutex);
    const auto entry = entry_of(connection.getRemoteEndpoint(), &connection);
    // The flag is set as it is read, so of two threads with the same login one gets true.
    return entry != m_entries.end() && !std::exchange(entry->second.login_begun, true);
}

Endpoint_Table::Acceptance Endpoint_Table::accept(const ZV_Endpoint_Both& peer, const Connection* connection,
                                                  std::uint16_t client_id) {
    const std::lock_guard lock(m_mutex);
    const auto entry = entry_of(peer, connection);
    if (entry == m_entries.end() || !entry->second.pending) return Acceptance::unknown_connection;

    if (const auto holder = m_accepted.find(client_id)) {
        if (!m_leaving.contains(holder)) return Acceptance::id_in_use;
        // The holder's entry is another one than ours, and erasing it from an unordered_map leaves
        // our iterator valid.
        end(*holder);
    }
    // A true result is a failure. It is checked before the entry changes, so the connection then
    // stays pending and counted.
    if (entry->second.connection->migratePendingToAccepted(client_id)) return Acceptance::unknown_connection;
    entry->second.pending = false;
    m_limiter.removePendingConnection(peer);
    m_accepted.insert(client_id, entry->second.connection);
    return Acceptance::accepted;
}

void Endpoint_Table::release(Connection& connection) {
    const std::lock_guard lock(m_mutex);
    let_go(connection);
}

void Endpoint_Table::release_if_pending(Connection& connection) {
    const std::lock_guard lock(m_mutex);
    // accept migrates the connection under the same lock, so it cannot become accepted between
    // this test and the release.
    if (!connection.isAccepted()) let_go(connection);
}

void Endpoint_Table::remove_if_leaving(Connection& connection) {
    const std::lock_guard lock(m_mutex);
    if (m_leaving.contains(connection.shared_from_this())) end(connection);
}

void Endpoint_Table::remove(Connection& connection) {
    const std::lock_guard lock(m_mutex);
    end(connection);
}

void Endpoint_Table::remove(const ZV_Endpoint_Both& peer) {
    const std::lock_guard lock(m_mutex);
    if (const auto entry = m_entries.find(peer); entry != m_entries.end()) erase(entry);
}

std::vector<std::shared_ptr<Connection>> Endpoint_Table::expire() {
    std::vector<std::shared_ptr<Connection>> ended;
    const std::lock_guard lock(m_mutex);
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const auto& connection = entry->second.connection;
        if (!connection->isStale() && !connection->longTimeSinceShutDown()) {
            ++entry;
            continue;
        }
        // Must come before erase, which drops the entry's reference. Accepted connections lose
        // their address here but are not reported.
        if (entry->second.pending) ended.push_back(connection);
        entry = erase(entry);
    }
    shrink_if_sparse();
    return ended;
}

Endpoint_Table::Entries::iterator Endpoint_Table::entry_of(const ZV_Endpoint_Both& peer, const Connection* connection) {
    const auto entry = m_entries.find(peer);
    // Comparing the pointer as well keeps a connection from acting on the entry of a successor at
    // its address.
    return entry != m_entries.end() && entry->second.connection.get() == connection ? entry : m_entries.end();
}

Endpoint_Table::Entries::iterator Endpoint_Table::erase(Entries::iterator entry) {
    // An accepted connection loses its address alone; its place in the table by ID is left to end.
    if (entry->second.pending) {
        entry->second.connection->set_dead();
        m_leaving.erase(entry->second.connection);
        m_limiter.removePendingConnection(entry->first);
    }
    return m_entries.erase(entry);
}

void Endpoint_Table::let_go(Connection& connection) {
    if (connection.has_final_packet() && !connection.isDead() && !connection.is_final_packet_acknowledged()) {
        m_leaving.insert(connection.shared_from_this());
    } else {
        end(connection);
    }
}

void Endpoint_Table::end(Connection& connection) {
    // Keeps the connection alive while the tables drop their references to it, which may be the
    // last ones.
    const auto shared = connection.shared_from_this();
    connection.set_dead();
    m_leaving.erase(shared);
    m_accepted.erase(connection.getClientID(), &connection);
    if (const auto entry = entry_of(connection.getRemoteEndpoint(), &connection); entry != m_entries.end())
        erase(entry);
}

void Endpoint_Table::end_leavers_at(const ZV_Endpoint_Both& peer) {
    for (auto next = m_leaving.begin(); next != m_leaving.end();) {
        // Advanced before the call, since end erases this element from the set. The set is
        // searched, not m_entries, because an accepted leaver may have lost its entry already.
        Connection& leaver = **next++;
        if (leaver.getRemoteEndpoint() == peer) end(leaver);
    }
}

/// So that a flood leaves no large table behind.
void Endpoint_Table::shrink_if_sparse() {
    constexpr std::size_t few_buckets = 32;
    // rehash(0) lets the library choose a smaller table that still fits: 100 entries in 1000
    // buckets give a load of 0.1 and are rehashed. It invalidates iterators, so expire calls it
    // after its loop.
    if (m_entries.bucket_count() > few_buckets && m_entries.load_factor() < 0.25F) m_entries.rehash(0);
}

} // namespace com::zentravox::server::net
