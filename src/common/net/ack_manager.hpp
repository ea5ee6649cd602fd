#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "common/net/connection.hpp"

namespace com::zentravox {

/// When each connection is to have its turn at resending. Any thread may use it.
///
/// Each connection keeps its own unacknowledged packets in the order in which they fall due; here it has one entry, at
/// the time of its soonest one. An acknowledgement therefore never comes here: a turn that finds nothing due is idle.
class AckManager {
public:
    /// Makes sure that the connection has a turn no later than `time`.
    void schedule(Connection& connection, std::uint64_t time);

    /// Takes out the connection whose turn has been due for longest. A time far ahead counts as due: the clock went
    /// back. Connections that are gone are passed over.
    std::shared_ptr<Connection> take_due(std::uint64_t now);

private:
    struct Turn {
        std::weak_ptr<Connection> connection;
        std::uint64_t link_id;
    };
    using Schedule = std::multimap<std::uint64_t, Turn>;

    std::mutex m_mutex;
    Schedule m_schedule;
    std::unordered_map<std::uint64_t, Schedule::iterator> m_by_link; ///< Each connection's entry, by its link ID.
};

} // namespace com::zentravox
