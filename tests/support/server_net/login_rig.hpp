#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/commands/parameter_parser.hpp"
#include "common/encryption/key_manager.hpp"
#include "server/net/packet_limiter.hpp"
#include "server/net/server_packet_handler.hpp"
#include "server/net/udp_server.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {

/// What a packet handler needs of its virtual server and of the library.
struct Fake_Owner : server::net::Transport_Owner, SCBody_Pending_Connection_Limiter {
    using Login = std::shared_ptr<server::net::Login_Connection>;

    std::uint64_t getServerID() const override { return 1; }
    bool isWebRtcEnabled() const override { return web_clients; }
    void post_client_init(Login login, const ParameterParser&) override { logins.add(std::move(login)); }
    void routeVoicePacket(const IncomingVoicePacket&) override {}
    void routeWhisperPacket(const IncomingVoiceWhisperPacket&) override {}

    bool allowNewConnection(const ZV_Endpoint_Both&, int, std::uint64_t) override { return online; }
    void addPendingConnection(const ZV_Endpoint_Both&) override { ++pending; }
    void removePendingConnection(const ZV_Endpoint_Both&) override { --pending; }

    bool web_clients = false;
    bool online = true;
    std::atomic<int> pending = 0;
    Record<Login> logins;
};

/// Keeps what it should send, until it is told to be `live`.
struct Recording_Udp_Server final : server::net::UDPServer, Record<Sent_Datagram> {
    using UDPServer::UDPServer;

    void sendData(Byte_Span datagram, const Packet_Origin& route) override;
    void send_batch(std::span<const Routed_Datagram> datagrams) override;

    bool live = false;
};

/// Does its workers' job on the calling thread.
struct Inline_Packet_Handler final : server::net::Server_Packet_Handler {
    using Server_Packet_Handler::Server_Packet_Handler;

    void schedule_packet(IncomingPacket packet) override { inPacket_split(std::move(packet)); }
};

/// The client library's packet handler, with the least of a login on top.
struct Rig_Client : Engine_Side<PacketHandler> {
    Rig_Client(const ZV_Endpoint_Both& address, const Clock& clock);

    /// The `clientek` that answers the server's `initivexpand2`.
    std::string clientek(KeyManager& identity);

    /// Takes the keys that follow from that command, once it has been sent.
    void use_keys();

    static constexpr std::string_view alpha = "0123456789";
    ParameterParser offer; ///< The server's first command.

private:
    zentravox3::certificates::Private_Key m_private_key;
};

/// A server's packet handler and its clients. Datagrams and time move only when the test moves them.
struct Login_Rig {
    explicit Login_Rig(server::net::Datagram_Filter_Factory web_clients = {});

    /// An address that no client of this rig has had.
    ZV_Endpoint_Both new_address();

    void receive(Bytes datagram, const ZV_Endpoint_Both& from);

    /// One step of the INIT exchange, and the answer if there is one.
    std::optional<IncomingPacket> ask(Init_Step step, Byte_View data, const ZV_Endpoint_Both& from);
    Bytes get_cookie(const ZV_Endpoint_Both& from);

    /// Empty if the server gives none.
    Bytes get_puzzle(const ZV_Endpoint_Both& from);

    /// The data of the last step.
    static Bytes solve(Byte_View puzzle, std::string_view connect_text);
    std::string connect_text() const;

    /// Each takes a new client one stage further: to the server's offer, the keys, and a client ID.
    Rig_Client& connect(std::optional<ZV_Endpoint_Both> address = {}, bool x25519 = false);
    Rig_Client& agree_on_keys(std::optional<ZV_Endpoint_Both> address = {});
    Rig_Client& log_in(std::uint16_t client_id, std::optional<ZV_Endpoint_Both> address = {});

    /// Sends `clientinit`, and returns what the owner got for it.
    Fake_Owner::Login send_clientinit(Rig_Client& client);

    void send(Rig_Client& client, std::string_view command);
    std::shared_ptr<Connection> connection_at(const ZV_Endpoint_Both& address);

    /// Carries datagrams both ways until none is left.
    void pump();

    /// Moves the time on, and then fires the server's timer once.
    void tick(std::chrono::milliseconds time = std::chrono::milliseconds(10));
    void tick_limiter(int ticks);

    Manual_Clock clock;
    KeyManager server_identity{RandomNumberTSPWrapper::getRandomNumber()};
    KeyManager client_identity{RandomNumberTSPWrapper::getRandomNumber()};
    Fake_Owner owner;
    Recording_Sink sink;
    server::net::PacketLimiter limiter{clock};
    Recording_Udp_Server udp;
    Inline_Packet_Handler server{udp, sink, owner, limiter, 1, {"127.0.0.1"}, 0, clock};
    std::list<Rig_Client> clients;

    /// The socket through which datagrams seem to have come.
    std::shared_ptr<GenericSocketData> socket;

private:
    int m_addresses = 0;
};

} // namespace com::zentravox::test
