#include "support/transport/engine_pair.hpp"

#include <array>
#include <numeric>

namespace com::zentravox::test {

namespace {

constexpr std::array<std::uint8_t, 64> counting_from(std::uint8_t first) {
    std::array<std::uint8_t, 64> bytes{};
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

constexpr auto iv = counting_from(0);
constexpr auto secret = counting_from(100);

std::size_t carry(auto& from, auto& to) {
    auto datagrams = from.sent.take();
    for (auto& datagram : datagrams) to.receive(std::move(datagram.bytes), from.address);
    return datagrams.size();
}

} // namespace

ZV_Endpoint_Both endpoint(const std::string& address, std::uint16_t port) {
    return ZV_Endpoint_Both::parse(address, port).value();
}

bool agree_on_keys(Connection& connection, Shared_Secret_Type type) {
    connection.set_encryption_type(type);
    connection.setIV(iv, 0);
    connection.set_iv_first("first");
    connection.set_iv_second("second");
    return connection.setSharedSecretData(secret, "key") || connection.setSharedSecretData_ed25519(secret, "key") ||
           connection.setSharedSecretData_x25519_alpha(secret, "key");
}

void agree_on_keys(Packet_Keys& keys) {
    keys.set_encryption_type(Shared_Secret_Type::ed25519);
    keys.setIV(iv, 0);
    keys.complete(Shared_Secret_Type::ed25519, secret, "key");
}

void Recording_Sink::inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) {
    (packet.is_internal() ? notices : commands).add(packet.getCommandData());
    if (on_command) on_command(packet);
}

void Recording_Sink::inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) {
    voices.add(std::move(packet));
}

void Recording_Sink::inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase*, std::uint64_t) {
    voices.add(std::move(packet));
}

std::shared_ptr<Connection> Plain_Server::add_connection(const Packet_Origin& route) {
    const auto connection = std::make_shared<Connection>(m_role, route, m_clock);
    connection->setLastPacketIDManualy(Packet_Type::COMMAND, 0);
    const std::lock_guard lock(m_mutex);
    return m_by_endpoint[route.peer] = connection;
}

Error Plain_Server::acceptConnection(const ZV_Endpoint_Both&, std::uint16_t client_id, Connection* connection,
                                     bool supports_latency_deviation, bool compression_capable) {
    if (supports_latency_deviation) connection->setDoesSupportVoiceLatencyDeviation();
    if (compression_capable) connection->setIsCompressionCapable();
    if (auto error = connection->migratePendingToAccepted(client_id)) return error;
    return m_AcceptedConnection.insert(client_id, connection->shared_from_this()) ? Error::ok : Error::connection_lost;
}

void Plain_Server::removeConnection(std::uint16_t client_id) {
    if (const auto connection = getAcceptedConnectionSoftly(client_id)) removeConnection(*connection);
}

void Plain_Server::removeConnection(const ZV_Endpoint_Both& peer) {
    if (const auto connection = getConnectionSoftly(0, peer)) removeConnection(*connection);
}

void Plain_Server::removeConnection(Connection& connection) {
    connection.set_dead();
    m_AcceptedConnection.erase(connection.getClientID(), &connection);
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_by_endpoint, [&](const auto& entry) { return entry.second.get() == &connection; });
}

std::shared_ptr<Connection> Plain_Server::getConnectionSoftly(std::uint16_t client_id, const ZV_Endpoint_Both& peer) {
    if (client_id != 0) return getAcceptedConnectionSoftly(client_id);
    const std::lock_guard lock(m_mutex);
    const auto entry = m_by_endpoint.find(peer);
    return entry != m_by_endpoint.end() ? entry->second : nullptr;
}

std::shared_ptr<UDPSocketData> Plain_Udp_Server::bind(TransmissionReceiveBase& owner, const std::string& address) {
    auto socket = std::make_shared<UDPSocketData>(io_context(), Role::server, endpoint(address, 0), owner);
    add_sockets({&socket, 1});
    return socket;
}

Engine_Pair::Engine_Pair(bool ipv6)
    : client(Role::client, endpoint(ipv6 ? "2001:db8::2" : "192.0.2.2", 50000), 1, clock),
      server(Role::server, endpoint(ipv6 ? "2001:db8::1" : "192.0.2.1", 9987), clock) {
    client.engine.createConnection(server.address, nullptr);
    client.connection = client.engine.connection();
    client.connection->increaseNextPacketID(Packet_Type::COMMAND);
    server.connection = server.engine.add_connection({.peer = client.address});
}

void Engine_Pair::exchange_keys() {
    agree_on_keys(*client.connection);
    agree_on_keys(*server.connection);
    client.connection->set_command_encryption_ready({0, 0});
    server.connection->set_command_encryption_ready({1, 0});
}

void Engine_Pair::log_in(bool compression) {
    exchange_keys();
    client.engine.acceptConnection(server.address, test_client_id, nullptr, true, compression);
    server.engine.acceptConnection(client.address, test_client_id, server.connection.get(), true, compression);
}

std::size_t Engine_Pair::carry_to_server() {
    return carry(client, server);
}

std::size_t Engine_Pair::carry_to_client() {
    return carry(server, client);
}

void Engine_Pair::pump() {
    while (carry_to_server() + carry_to_client() > 0) {
    }
}

void Engine_Pair::tick() {
    clock.advance(std::chrono::milliseconds(PacketHandler_Base::tick_period));
    client.engine.onTimerEvent(steady_milliseconds(clock));
    server.engine.onTimerEvent(steady_milliseconds(clock));
}

void Engine_Pair::run_for(std::chrono::milliseconds time, bool connected) {
    for (const auto end = clock.now() + time; clock.now() < end;) {
        tick();
        if (connected) pump();
    }
}

} // namespace com::zentravox::test
