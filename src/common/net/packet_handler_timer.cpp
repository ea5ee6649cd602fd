#include <unordered_set>
#include <utility>
#include <vector>

#include "common/net/packet_handler_base.hpp"

namespace com::zentravox {

namespace {

constexpr std::uint64_t second = 1000;
constexpr std::uint64_t ticks_per_second = second / PacketHandler_Base::tick_period;
constexpr std::uint32_t seconds_between_loss_reports = 60;
constexpr std::uint32_t fatal_ping_failures = 19;

/// Bounds on a tick's work: the copies it sends, and the due packets of connections that have had their turn that it
/// passes over. What is left stays due for the next tick.
constexpr std::size_t most_copies_a_tick = 1024;
constexpr std::size_t most_passed_over = 1024;

} // namespace

void PacketHandler_Base::onTimerEvent(std::uint64_t now) {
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
        report_connection_lost(connection);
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
    // A server takes any other command than the login's for a reason to end a pending connection.
    if (!connection || !connection->isAccepted()) return;
    addOutPacket_con(*connection, OutgoingCommandPacket(m_role, render_loss_report(connection->own_packet_loss()),
                                                        connection->getClientID()));
}

/// One copy a tick for each connection. A server's connections do not wait in one line: after a burst to hundreds of
/// clients had been lost on its way, the last of them would have their copies only after they had been given up.
void PacketHandler_Base::resend_due(std::uint64_t now) {
    std::unordered_set<const Connection*> served;
    std::vector<AckManager::Due_Packet> passed_over;
    while (served.size() < most_copies_a_tick && passed_over.size() < most_passed_over) {
        auto due = m_ack_manager.take_due(now);
        if (!due) break;
        const auto connection = due->connection.lock();
        if (!connection) continue;
        if (served.contains(connection.get())) {
            passed_over.push_back(std::move(*due));
            continue;
        }
        auto outcome = connection->retry(due->type, due->number);
        if (auto* const flight = std::get_if<Command_Flight>(&outcome)) {
            served.insert(connection.get());
            launch(*connection, std::move(*flight));
        } else if (const auto* const reason = std::get_if<Connection::Give_Up>(&outcome)) {
            give_up(*connection, *reason);
        }
    }
    m_ack_manager.put_back(passed_over);
}

void PacketHandler_Base::give_up(Connection& connection, Connection::Give_Up reason) {
    if (reason.too_many) {
        m_log.info("Terminating connection because of > 255 resends");
    } else {
        m_log.info("Cleaning up connection because of ", reason.tries, " resends of COMMAND packet");
    }
    connection.removeAckWaiters();
    // Another thread may be accepting it. After this it has either done so, or will fail.
    if (!connection.isAccepted()) connection.set_dead();
    if (connection.isAccepted()) {
        m_log.info("Dropping client ", connection.getClientID(), " because of resend timeout");
        report_connection_lost(connection);
    } else {
        report_connect_failed(connection, Error::failed_connection_initialization);
    }
    removeConnection(connection);
}

} // namespace com::zentravox
