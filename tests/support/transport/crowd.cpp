#include "support/transport/crowd.hpp"

namespace com::zentravox::test {

Crowd::Crowd(std::uint16_t size) {
    for (std::uint16_t id = 1; id <= size; ++id) {
        auto& peer = *m_peers.emplace_back(std::make_unique<Peer>(Role::client, endpoint("192.0.2.2", id), 1, clock));
        peer.engine.createConnection(server.address, nullptr);
        peer.connection = peer.engine.connection();
        peer.connection->increaseNextPacketID(Packet_Type::COMMAND);
        const auto link = server.engine.add_connection({.peer = peer.address});
        agree_on_keys(*peer.connection);
        agree_on_keys(*link);
        peer.connection->set_command_encryption_ready({0, 0});
        link->set_command_encryption_ready({1, 0});
        peer.engine.acceptConnection(server.address, id, nullptr, true, true);
        server.engine.acceptConnection(peer.address, id, link.get(), true, true);
        m_by_address[peer.address] = id;
    }
}

void Crowd::send_to(std::uint16_t id, std::string_view command) {
    server.engine.addOutPacket(OutgoingCommandPacket(Role::server, command, id));
}

void Crowd::send_to_all(std::string_view command) {
    for (std::uint16_t id = 1; id <= size(); ++id) send_to(id, command);
}

void Crowd::tick() {
    clock.advance(std::chrono::milliseconds(PacketHandler_Base::tick_period));
    const std::uint64_t now = steady_milliseconds(clock);
    server.engine.onTimerEvent(now);
    for (const auto& peer : m_peers) peer->engine.onTimerEvent(now);
    for (bool moved = true; moved;) {
        moved = false;
        for (auto& datagram : server.sent.take()) {
            const std::uint16_t to = m_by_address.at(datagram.to);
            moved = true;
            if (loses_from_server && loses_from_server(to, datagram.bytes)) continue;
            peer(to).receive(std::move(datagram.bytes), server.address);
        }
        for (std::uint16_t id = 1; id <= size(); ++id) {
            for (auto& datagram : peer(id).sent.take()) {
                moved = true;
                if (loses_from_client && loses_from_client(id, datagram.bytes)) continue;
                server.receive(std::move(datagram.bytes), peer(id).address);
            }
        }
    }
}

std::size_t Crowd::commands_delivered() const {
    std::size_t count = 0;
    for (const auto& peer : m_peers) count += peer->sink.commands.take().size();
    return count;
}

bool is_command(const Bytes& datagram, Role sender) {
    const Packet_Type type = IncomingPacket(peer_of(sender), datagram).getType();
    return type == Packet_Type::COMMAND || type == Packet_Type::COMMAND_LOW;
}

} // namespace com::zentravox::test
