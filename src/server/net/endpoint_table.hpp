#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/net/connection_table.hpp"
#include "common/net/sc_body.hpp"

namespace com::zentravox::server::net {

/// A virtual server's connections by the address that they came from, pending or accepted. Connections enter and
/// leave the table by client ID through it as well, so that the two always agree. Any thread may use it.
class Endpoint_Table {
public:
    enum class Acceptance { accepted, unknown_connection, id_in_use };

    Endpoint_Table(Connection_Table& accepted, SCBody_Pending_Connection_Limiter& limiter)
        : m_accepted(accepted), m_limiter(limiter) {}

    std::shared_ptr<Connection> find(const ZV_Endpoint_Both& peer) const;

    /// Files a pending connection. False if the address has one, unless that is leaving.
    bool open(std::shared_ptr<Connection> connection);

    /// True only once for each connection.
    bool begin_login(const Connection& connection);

    /// Gives a pending connection its client ID. One that is leaving gives that ID up.
    Acceptance accept(const ZV_Endpoint_Both& peer, const Connection* connection, std::uint16_t client_id);

    /// Ends a connection that its owner is done with. If its final packet is under way, it is only marked as leaving.
    void release(Connection& connection);

    /// The same, unless it has been accepted meanwhile: its owner would never learn of the end.
    void release_if_pending(Connection& connection);

    void remove_if_leaving(Connection& connection);

    /// Ends a connection. Whoever has taken over its address or its ID stays.
    void remove(Connection& connection);

    /// Frees the address alone: a pending connection ends, while an accepted one is still found by its ID.
    void remove(const ZV_Endpoint_Both& peer);

    /// Frees the addresses whose connections are stale, or had their last word long ago.
    /// @return The pending connections that this has ended.
    std::vector<std::shared_ptr<Connection>> expire();

private:
    struct Entry {
        std::shared_ptr<Connection> connection;
        bool pending = true;
        bool login_begun = false;
    };

    using Entries = std::unordered_map<ZV_Endpoint_Both, Entry>;

    // These need the lock.
    Entries::iterator entry_of(const ZV_Endpoint_Both& peer, const Connection* connection);
    Entries::iterator erase(Entries::iterator entry);
    void let_go(Connection& connection);
    void end(Connection& connection);
    void end_leavers_at(const ZV_Endpoint_Both& peer);
    void shrink_if_sparse();

    Connection_Table& m_accepted;
    SCBody_Pending_Connection_Limiter& m_limiter;

    mutable std::mutex m_mutex; ///< Taken before the locks of the other table and of a connection.
    Entries m_entries;
    std::unordered_set<std::shared_ptr<Connection>> m_leaving;
};

} // namespace com::zentravox::server::net
