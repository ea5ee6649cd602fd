#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "client/net/packet_handler.hpp"
#include "common/net/udp_socket.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::test {

inline constexpr std::uint16_t test_client_id = 7;

ZV_Endpoint_Both endpoint(const std::string& address, std::uint16_t port);

/// Completes a connection's key exchange with a fixed secret.
bool agree_on_keys(Connection& connection, Shared_Secret_Type type = Shared_Secret_Type::ed25519);

/// The same keys, for a test that protects packets by itself.
void agree_on_keys(Packet_Keys& keys);

/// Keeps items from any thread until they are taken.
template <class Item>
class Record {
public:
    void add(Item item) {
        const std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(item));
    }

    std::vector<Item> take() {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_items, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Item> m_items;
};

struct Sent_Datagram {
    Bytes bytes;
    ZV_Endpoint_Both to;
};

struct Recording_Transmission final : Transmission, Record<Sent_Datagram> {
    void sendData(Byte_Span datagram, const Packet_Origin& route) override { add({to_bytes(datagram), route.peer}); }
    std::size_t getPerPacketOverhead() const override { return 28; }
};

struct Recording_Sink final : SCBody {
    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) override;
    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) override;
    void inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase*, std::uint64_t) override;

    std::function<void(const IncomingCommandPacket&)> on_command;
    Record<std::string> commands;
    Record<std::string> notices;
    Record<IncomingVoicePacket> voices;
};

/// The least that makes a server of the engine: no INIT exchange, and all commands go to the sink.
class Plain_Server final : public PacketHandler_Base {
public:
    Plain_Server(Transmission& transmission, SCBody& sink, const Clock& clock = Clock::steady())
        : PacketHandler_Base(Role::server, transmission, sink, 1, clock) {}
    ~Plain_Server() override { removeTimerEvent(); }

    /// As at the end of an INIT exchange.
    std::shared_ptr<Connection> add_connection(const Packet_Origin& route);

    Error acceptConnection(const ZV_Endpoint_Both&, std::uint16_t client_id, Connection* connection,
                           bool supports_latency_deviation, bool compression_capable) override;
    void removeConnection(std::uint16_t client_id) override;
    void removeConnection(const ZV_Endpoint_Both& peer) override;
    void removeConnection(Connection& connection) override;
    std::shared_ptr<Connection> getConnectionSoftly(std::uint16_t client_id, const ZV_Endpoint_Both& peer) override;

    /// Whether the owner has as much of the peer's work waiting as it holds. Never, unless the test says so.
    std::function<bool(const Connection&)> backed_up;

private:
    bool holds_back_commands_of(const Connection& connection) override { return backed_up && backed_up(connection); }
    void inINITPacket(const IncomingINITPacket&) override {}
    void handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                     IncomingCommandPacket packet) override {
        deliver(*connection, std::move(packet));
    }
    void on_final_packet_acknowledged(Connection& connection) override { removeConnection(connection); }

    std::mutex m_mutex;
    std::unordered_map<ZV_Endpoint_Both, std::shared_ptr<Connection>> m_by_endpoint;
};

class Plain_Udp_Server final : public UDPSocket {
public:
    explicit Plain_Udp_Server(Datagram_Hook incoming = nullptr, Datagram_Hook outgoing = nullptr)
        : UDPSocket(Role::server, 2, incoming, outgoing) {}

    /// On a port that the system chooses.
    std::shared_ptr<UDPSocketData> bind(TransmissionReceiveBase& owner, const std::string& address);
};

/// One engine with what surrounds it.
template <class Engine>
struct Engine_Side {
    template <class... Arguments>
    Engine_Side(Role role, const ZV_Endpoint_Both& address, Arguments&&... arguments)
        : role(role), address(address), engine(sent, sink, arguments...) {}

    void receive(Bytes datagram, const ZV_Endpoint_Both& from) {
        engine.inPacket(IncomingPacket(role, std::move(datagram), {.peer = from}));
    }

    void send(std::string_view command) { engine.addOutPacket_con(*connection, command_packet(command)); }
    void send_many(std::size_t count, std::string_view command) {
        for (std::size_t i = 0; i < count; ++i) send(command);
    }
    OutgoingCommandPacket command_packet(std::string_view text) const {
        return {role, text, connection->getClientID()};
    }

    const Role role;
    const ZV_Endpoint_Both address;
    Recording_Transmission sent;
    Recording_Sink sink;
    Engine engine;
    std::shared_ptr<Connection> connection;
};

/// A client and a server whose datagrams and whose time move only when the test moves them. They begin as the INIT
/// exchange leaves them: pending, and without keys.
struct Engine_Pair {
    explicit Engine_Pair(bool ipv6 = false);

    void exchange_keys();

    /// Keys, and the client ID on both sides.
    void log_in(bool compression = true);

    /// Carry what one side has sent to the other; `pump` does both until nothing is left.
    std::size_t carry_to_server();
    std::size_t carry_to_client();
    void pump();

    /// One period of both timers.
    void tick();
    void run_for(std::chrono::milliseconds time, bool connected = true);

    Manual_Clock clock;
    Engine_Side<PacketHandler> client;
    Engine_Side<Plain_Server> server;
};

} // namespace com::zentravox::test
