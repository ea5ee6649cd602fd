#include <algorithm>
#include <utility>
#include <vector>

#include "common/net/packet_handler_base.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint64_t second = 1000;
constexpr std::uint64_t ticks_per_second = second / PacketHandler_Base::tick_period;
constexpr std::uint32_t seconds_between_loss_reports = 60;
constexpr std::uint32_t fatal_ping_failures = 19;

/// Bounds on a tick's work: the connections that have a turn, and the copies that they send. What is left stays due
/// for the next tick, in the order in which it fell due.
constexpr std::size_t most_turns_a_tick = 2048;
constexpr std::size_t most_copies_a_tick = 1024;
/// Each connection sends at most one copy a tick, as a client with its one connection always has.
constexpr std::size_t copies_a_turn = 1;

} // namespace

void PacketHandler_Base::onTimerEvent(std::uint64_t now) {
    hand_over_held();
    onTimerEventConnection(now);
    update_statistics(now);
    resend_due(now);
}

/// Each connection has its turn once a second, on a tick of its own.
void PacketHandler_Base::onTimerEventConnection(std::uint64_t now) {
    const std::uint64_t slot = ++m_ticks % ticks_per_second;
    const auto has_turn = [slot](std::uint16_t key) { return key % ticks_per_second == slot; };
    for (const auto& connection : m_AcceptedConnection.select(has_turn)) {
        if (connection->isAccepted()) {
            watch_accepted(*connection, now);
        } else {
            watch_pending(*connection);
        }
    }
}

void PacketHandler_Base::watch_pending(Connection& connection) {
    if (!connection.isStale()) return;
    handleConnectionStaleness(connection);
    removeConnection(connection);
}

void PacketHandler_Base::watch_accepted(Connection& connection, std::uint64_t now) {
    connection.updateBandwidthCaculation(now);
    connection.pingCheck();
    addOutPacket_con(connection,
                     OutgoingPingPacket(m_role, connection.getClientID(), connection.isDummyEncryptionEnabled()));

    const std::uint32_t failed_pings = connection.getPingInRowFailed();
    const bool is_silent = failed_pings >= fatal_ping_failures;
    const bool is_over = connection.longTimeSinceShutDown();
    if (is_silent || (is_over && connection.isDead())) {
        m_log.info("Dropping client ", connection.getClientID(), " because of ping timeout ", failed_pings, " ",
                   connection.isDead(), " ", is_over);
    }
    if (is_silent || is_over) {
        report_connection_lost(connection, connection.is_final_packet_acknowledged());
        removeConnection(connection);
    }
    if (m_role == Role::client) report(connection, "dummy_timerevent");
}

void PacketHandler_Base::update_statistics(std::uint64_t now) {
    if (now >= m_last_statistics_time && now < m_last_statistics_time + second) return;
    m_last_statistics_time = now;
    m_received.collect([this](auto... counts) { m_statistics.receivedMultiplePackets(counts...); });
    m_sent.collect([this](auto... counts) { m_statistics.sentPacket(counts...); });
    m_statistics.updateBandwidthCaculation(now);

    m_seconds = (m_seconds + 1) % seconds_between_loss_reports;
    if (m_seconds == 0 && m_role == Role::client) send_loss_report();
}

void PacketHandler_Base::send_loss_report() {
    const auto connection = getAcceptedConnectionSoftly(server_connection_key);
    // A server takes any other command than the login's for a reason to end a pending connection, and nothing goes
    // after a goodbye.
    if (!connection || !connection->isAccepted() || connection->has_final_packet()) return;
    addOutPacket_con(*connection, OutgoingCommandPacket(m_role, render_loss_report(connection->own_packet_loss()),
                                                        connection->getClientID()));
}

/// Each connection has its own turn, and within it its own packets come in the order in which they fell due. So a
/// connection with a packet due has a copy on the first tick, or, while more than `most_copies_a_tick` connections have
/// packets due, in turn with them; however many of its own packets, or of others', are due. A server's connections do
/// not wait in one line: after a burst to hundreds of clients had been lost on its way, the last of them would have
/// their copies only after they had been given up, and peers that acknowledge nothing would delay everybody.
void PacketHandler_Base::resend_due(std::uint64_t now) {
    std::vector<std::pair<std::shared_ptr<Connection>, std::uint64_t>> served;
    std::size_t copies = 0;
    for (std::size_t turns = 0; turns < most_turns_a_tick && copies < most_copies_a_tick; ++turns) {
        const auto connection = m_ack_manager.take_due(now);
        if (!connection) break;
        auto turn = connection->resend_turn(now, copies_a_turn);
        if (turn.give_up) {
            give_up(*connection, *turn.give_up);
            continue;
        }
        for (Command_Flight& copy : turn.copies) send_counted(*connection, copy.type, copy.datagram, copy.route);
        copies += turn.copies.size();
        // Behind those that are still waiting for their turn, even if more of its own are due already.
        if (turn.next_due) served.emplace_back(connection, std::max(*turn.next_due, now));
    }
    for (const auto& [connection, time] : served) m_ack_manager.schedule(*connection, time);
}

void PacketHandler_Base::give_up(Connection& connection, Connection::Give_Up reason) {
    if (reason.too_many) {
        m_log.info("Terminating connection because of > 255 resends");
    } else {
        m_log.info("Cleaning up connection because of ", reason.tries, " resends of COMMAND packet");
    }
    // Forgetting the packets that wait acknowledges none of them, the one given up least of all.
    const bool goodbye_acknowledged = connection.is_final_packet_acknowledged();
    connection.removeAckWaiters();
    // Another thread may be accepting it. After this it has either done so, or will fail.
    if (!connection.isAccepted()) connection.set_dead();
    if (connection.isAccepted()) {
        m_log.info("Dropping client ", connection.getClientID(), " because of resend timeout");
        report_connection_lost(connection, goodbye_acknowledged);
    } else {
        report_connect_failed(connection, Error::failed_connection_initialization);
    }
    removeConnection(connection);
}

} // namespace com::zentravox
