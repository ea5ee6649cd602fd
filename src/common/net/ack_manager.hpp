#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "common/net/connection.hpp"

namespace com::zentravox {

/// When the unacknowledged command packets of all connections are to be resent. Any thread may use it.
///
/// The packets themselves stay with their connections. An acknowledgement therefore never comes here: its entry is
/// found to be idle when it falls due.
class AckManager {
public:
    struct Due_Packet {
        std::weak_ptr<Connection> connection;
        Packet_Type type;
        Packet_Number number;
        std::uint64_t due_time = 0;
    };

    void schedule(Connection& connection, const Command_Flight& flight);

    /// Takes out the entry that has been due for longest.
    std::optional<Due_Packet> take_due(std::uint64_t now);

    /// Puts entries that were taken out back, each at its own due time.
    void put_back(std::span<const Due_Packet> entries);

private:
    std::mutex m_mutex;
    std::multimap<std::uint64_t, Due_Packet> m_schedule;
};

} // namespace com::zentravox
