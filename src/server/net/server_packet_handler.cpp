/*
 * Ties a server's packet handling to the UDP server: it registers the port, spreads received
 * packets over queues, and reports on connections and traffic. `schedule_packet` picks a queue by
 * packet type, and that queue's threads pass the packet to `inPacket_split`. Connections are
 * looked up by client ID or, without one, by endpoint. `start` registers the port before it starts
 * the timer, and `stop` removes both before it ends the queues.
 */
#include "server/net/server_packet_handler.hpp"

#include <utility>

#include "common/net/local_addresses.hpp"
#include "server/net/udp_server.hpp"

namespace com::zentravox::server::net {

namespace {

enum Queue_Id : std::uint32_t { voice_queue, command_queue, ping_queue, ack_queue };

// With four queues this makes 20 threads for each handler.
constexpr std::uint8_t threads_per_queue = 5;
constexpr std::chrono::seconds queue_warning_pause{10};

/// By packet type. INIT packets are never queued.
constexpr std::array queue_of_type{voice_queue, voice_queue, command_queue, command_queue,
                                   ping_queue,  ping_queue,  ack_queue,     ack_queue};

} // namespace

Server_Packet_Handler::Server_Packet_Handler(UDPServer& udp_server, SCBody& sink,
                                             SCBody_Pending_Connection_Limiter& pending_limiter,
                                             PacketLimiter& packet_limiter, std::uint64_t server_id,
                                             std::vector<std::string> addresses, std::uint16_t port, const Clock& clock)
    : PacketHandler_Base(Role::server, udp_server, sink, server_id, clock),
      m_udp_server(udp_server),
      m_command_sink(sink),
      m_pending_limiter(pending_limiter),
      m_packet_limiter(packet_limiter),
      m_addresses(std::move(addresses)),
      m_port(port),
      m_key_agreement(clock, m_log),
      m_endpoints(m_AcceptedConnection, pending_limiter),
      m_queue_warning(queue_warning_pause),
      m_queues([this](IncomingPacket packet) { inPacket_split(std::move(packet)); }) {
    // The queue threads start here and not in the initializer list, so that the members exist
    // before a task can use them. If a queue is not registered, its packets are refused later in
    // `schedule_packet`.
    for (const std::uint32_t id : {command_queue, voice_queue, ping_queue, ack_queue}) {
        if (!m_queues.registerQueue(id, threads_per_queue)) m_log.warning("failed to register queue: ", id);
    }
}

Server_Packet_Handler::~Server_Packet_Handler() {
    // The queue threads call into this object through the captured `this`, so they have to end
    // before its members do.
    Server_Packet_Handler::stop();
}

void Server_Packet_Handler::set_managers(KeyManager& identity, zentravox3::certificates::Certificate_Data certificate) {
    m_key_agreement.store().set_credentials(identity, std::move(certificate));
}

Error Server_Packet_Handler::start(Transport_Owner& owner) {
    m_owner = &owner;
    UDPServer::Web_Servers web_servers;
    // The list is filled outside `m_web_mutex`, so that `accepted_connection_count` need not wait
    // for the registration. On an error the old list stays and the timer is not started.
    if (auto error = m_udp_server.registerPort(*this, m_command_sink, m_addresses, m_port, owner, &web_servers))
        return error;
    {
        const std::lock_guard lock(m_web_mutex);
        m_web_servers = std::move(web_servers);
    }
    // With any other clock no timer is started here, and `onTimerEvent` has to be called from
    // outside.
    if (&m_clock == &Clock::steady()) insertTimerEvent();
    return Error::ok;
}

void Server_Packet_Handler::stop() {
    // The port and the timer go first, to cut off new work. The queues come last, and their `stop`
    // waits for the tasks that are running.
    m_udp_server.removeOwnerPorts(this);
    removeTimerEvent();
    m_queues.stop();
}

std::size_t Server_Packet_Handler::accepted_connection_count() const {
    std::size_t count = getConnectedClientCount();
    const std::lock_guard lock(m_web_mutex);
    for (const auto& web_server : m_web_servers) {
        // A web server that is gone adds nothing. With 10 connected clients and two live web
        // servers that have 2 and 1 connections ending, the result is 13.
        if (const auto alive = web_server.lock()) count += alive->connections_ending();
    }
    return count;
}

std::vector<ZV_Endpoint_Both> Server_Packet_Handler::get_binding_endpoints() const {
    auto endpoints = m_udp_server.get_local_bindings();
    // Port 0 keeps every binding. With port 5000, a binding on 5001 is left out.
    std::erase_if(endpoints, [this](const auto& local) { return m_port != 0 && local.get_port() != m_port; });
    return sorted_endpoints(std::move(endpoints));
}

std::vector<std::string> Server_Packet_Handler::get_binding_ips() const {
    return m_udp_server.get_binding_ips();
}

std::vector<std::thread::id> Server_Packet_Handler::get_thread_id_list() const {
    return m_udp_server.getThreaIDList();
}

Traffic_Totals Server_Packet_Handler::traffic_totals() const {
    constexpr auto total = Traffic_Category::total;
    const Connection& all = getPacketHandlerWideStatConnection();
    const Bandwidth second = all.getBandwidthLastSecond(total);
    const Bandwidth minute = all.getBandwidthLastMinute(total);
    // One reading of each bandwidth serves both halves: its outgoing part goes to `sent`, its
    // incoming part to `received`.
    return {.sent = {all.getPacketsSent(total), all.getBytesSent(total), second.outgoing, minute.outgoing},
            .received = {all.getPacketsReceived(total), all.getBytesReceived(total), second.incoming, minute.incoming}};
}

Server_Transport::Connection_Info Server_Packet_Handler::connection_info(std::uint16_t client_id, int mask) const {
    Connection_Info info;
    // The error travels inside the result, so a caller has to look at it before using the
    // properties.
    info.error = getRemoteConnectionInfoPropsString(client_id, mask, info.report_missing, info.properties);
    return info;
}

Error Server_Packet_Handler::store_connection_info(std::uint16_t client_id, const ParameterParser& report) {
    return updateRemoteConnectionInfo(client_id, report);
}

Error Server_Packet_Handler::store_packet_loss(std::uint16_t client_id, const ParameterParser& report) {
    const auto connection = getAcceptedConnectionSoftly(client_id);
    // A report may come in when its client is already gone. It is then ignored, and that is no
    // error.
    return connection ? connection->serverSetClientGeneratedConnectionInfoPart(report) : Error::ok;
}

Error Server_Packet_Handler::acceptConnection(const ZV_Endpoint_Both& peer, std::uint16_t client_id,
                                              Connection* connection, bool supports_latency_deviation,
                                              bool compression_capable) {
    using enum Endpoint_Table::Acceptance;
    const auto outcome = m_endpoints.accept(peer, connection, client_id);
    if (outcome == id_in_use) {
        m_log.error("Client trying to use already in use clientID");
        // `accept` tells only the outcome, so the holder of the ID is looked up separately. It may
        // have left in between, hence the test.
        if (const auto holder = getAcceptedConnectionSoftly(client_id)) m_log.info(holder->getPrintable());
    }
    if (outcome != accepted) return Error::connection_lost;
    // The flags are set only after acceptance, so a refused connection does not get them.
    if (supports_latency_deviation) connection->setDoesSupportVoiceLatencyDeviation();
    if (compression_capable) connection->setIsCompressionCapable();
    return Error::ok;
}

void Server_Packet_Handler::onRemoveConnection_clid(std::uint16_t client_id) {
    // An ID without a connection is ignored, so a repeated removal does nothing.
    if (const auto connection = getAcceptedConnectionSoftly(client_id)) m_endpoints.release(*connection);
}

void Server_Packet_Handler::removeConnection(std::uint16_t client_id) {
    // The local pointer keeps the connection alive until the removal has returned.
    if (const auto connection = getAcceptedConnectionSoftly(client_id)) removeConnection(*connection);
}

std::shared_ptr<Connection> Server_Packet_Handler::getConnectionSoftly(std::uint16_t client_id,
                                                                       const ZV_Endpoint_Both& peer) {
    // ID 0 means that there is no client ID to go by, and only then does `peer` matter.
    return client_id != 0 ? getAcceptedConnectionSoftly(client_id) : m_endpoints.find(peer);
}

void Server_Packet_Handler::onTimerEvent(std::uint64_t now) {
    PacketHandler_Base::onTimerEvent(now);
    // After the base class's own work, connections that have run out of time in the endpoint table
    // are handled as stale.
    for (const auto& connection : m_endpoints.expire()) handleConnectionStaleness(*connection);
}

void Server_Packet_Handler::schedule_packet(IncomingPacket packet) {
    // The type is read before the packet is moved, because the order in which a call's arguments
    // are evaluated is not fixed. Indexes 2 and 3 give `command_queue`. The table ends at index 7,
    // so INIT packets must not get here.
    const Queue_Id id = queue_of_type[index_of(packet.getType())];
    if (m_queues.addToQueue(id, std::move(packet))) return;
    // A refused packet is lost and the caller is not told. The pause limits the message to one in
    // 10 seconds, so that a flood does not fill the log too.
    if (m_queue_warning.allow(m_clock)) m_log.error("failed to add packet to queue");
}

} // namespace com::zentravox::server::net
