#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/errors/error.hpp"
#include "common/net/round_trip.hpp"
#include "common/net/traffic_statistics.hpp"
#include "common/properties/variables.hpp"

// Each side of a connection measures what it receives, and tells the other in commands.

namespace com::zentravox {

class ParameterParser;

/// A client's whole report, as the parameters of a command.
std::string render_connection_info(const Round_Trip& round_trip, const Traffic_Statistics& statistics);

/// The command in which a client reports just its loss.
std::string render_loss_report(const Packet_Loss& loss);

/// What the peer has reported. Times are monotonic milliseconds.
class Peer_Report {
public:
    /// How the server sees a client.
    struct Other_Side {
        std::string ip;
        std::uint32_t port = 0;
        std::uint64_t idle_time = 0;
    };

    explicit Peer_Report(Role role) : m_role(role) {}

    /// The first bad parameter ends it; what was read before that stays.
    Error read_server_part(const ParameterParser& report, std::uint64_t now);
    Error read_client_loss(const ParameterParser& report);
    Error read_whole(const ParameterParser& report, std::uint64_t packets_sent, std::uint64_t now);

    /// The peer's loss of our packets, once it is known.
    const std::optional<Packet_Loss>& loss() const { return m_RemotePacketLoss; }

    /// Null when the last report is too old.
    const Other_Side* other_side(std::uint64_t now) const;

    /// Whether the record is so fresh that there is no point in asking for another.
    bool is_current(std::uint64_t now) const;

    Variables record() const;

private:
    Error read_loss(const ParameterParser& report, std::string_view prefix);
    void set_loss(const Packet_Loss& loss);
    bool is_younger_than(std::uint64_t age, std::uint64_t now) const;

    Role m_role;
    std::optional<Packet_Loss> m_RemotePacketLoss;
    Other_Side m_other_side;
    std::optional<Variables> m_RemoteConnectionInfo; ///< Large, and most peers are never asked for it.
    std::optional<std::uint64_t> m_RemoteInfoTime;
};

} // namespace com::zentravox
