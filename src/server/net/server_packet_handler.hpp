#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/net/packet_handler_base.hpp"
#include "log/log_throttle.hpp"
#include "server/net/datagram_filter.hpp"
#include "server/net/endpoint_table.hpp"
#include "server/net/key_agreement.hpp"
#include "server/net/packet_queue.hpp"
#include "server/net/server_transport.hpp"

namespace com::zentravox::server::net {

class PacketLimiter;
class UDPServer;

/// The packet engine of one virtual server.
///
/// A client earns a pending connection through the INIT exchange, agrees on keys over it, and sends `clientinit`, which
/// goes to the owner. Only once the owner has accepted the connection do its packets reach the sink. INIT packets are
/// answered on the socket threads; all others are queued for the handler's own.
class Server_Packet_Handler : public PacketHandler_Base, public Server_Transport {
public:
    /// All that it is given must outlive it. The timer thread knows only the real time: with any other clock the owner
    /// calls `onTimerEvent`.
    /// @param addresses  None stands for all.
    Server_Packet_Handler(UDPServer& udp_server, SCBody& sink, SCBody_Pending_Connection_Limiter& pending_limiter,
                          PacketLimiter& packet_limiter, std::uint64_t server_id, std::vector<std::string> addresses,
                          std::uint16_t port, const Clock& clock = Clock::steady());
    ~Server_Packet_Handler() override;

    /// @name Server_Transport
    /// @{
    TransmissionReceiveBase& transmission() override { return *this; }
    void set_managers(KeyManager& identity, zentravox3::certificates::Certificate_Data certificate) override;
    void set_encryption_ciphers(Cipher_Set ciphers) override { m_key_agreement.allow_ciphers(ciphers); }
    Error start(Transport_Owner& owner) override;
    /// Also ends the handler's threads, so it is for good.
    void stop() override;
    Transport_Owner* owner() const override { return m_owner; }

    std::vector<std::string> bind_addresses() const override { return m_addresses; }
    std::vector<ZV_Endpoint_Both> get_binding_endpoints() const override;
    std::vector<std::string> get_binding_ips() const override;
    std::vector<std::thread::id> get_thread_id_list() const;

    /// With the web connections that wait for their last words to arrive.
    std::size_t accepted_connection_count() const override;
    Traffic_Totals traffic_totals() const override;
    Connection_Info connection_info(std::uint16_t client_id, int mask) const override;
    Error store_connection_info(std::uint16_t client_id, const ParameterParser& report) override;
    Error store_packet_loss(std::uint16_t client_id, const ParameterParser& report) override;
    /// @}

    /// @name PacketHandler_Base
    /// @{
    /// @return `connection_lost` for a connection that has gone, and for a client ID that is in use.
    Error acceptConnection(const ZV_Endpoint_Both& peer, std::uint16_t client_id, Connection* connection,
                           bool supports_latency_deviation, bool compression_capable) override;

    /// A connection whose final packet is under way stays until that is acknowledged or given up.
    void onRemoveConnection_clid(std::uint16_t client_id) override;

    void removeConnection(std::uint16_t client_id) override;
    void removeConnection(const ZV_Endpoint_Both& peer) override { m_endpoints.remove(peer); }
    void removeConnection(Connection& connection) override { m_endpoints.remove(connection); }
    std::shared_ptr<Connection> getConnectionSoftly(std::uint16_t client_id, const ZV_Endpoint_Both& peer) override;
    void onTimerEvent(std::uint64_t now) override;
    /// @}

private:
    class Pending_Login;

    void schedule_packet(IncomingPacket packet) override;
    void on_final_packet_acknowledged(Connection& connection) override { m_endpoints.remove_if_leaving(connection); }
    bool holds_back_commands_of(const Connection& connection) override {
        const Transport_Owner* const owner = m_owner;
        return owner && owner->is_backed_up(connection.getClientID());
    }

    // server_packet_handler_init.cpp
    void inINITPacket(const IncomingINITPacket& request) override;
    void inINITPacket_GetCookie(const IncomingINITPacket& request);
    void inINITPacket_GetPuzzle(const IncomingINITPacket& request);
    void inINITPacket_SolvedPuzzle(const IncomingINITPacket& request);
    void send_puzzle(Init_Step step, const Packet_Origin& route);
    void open_connection(const Packet_Origin& route, const ParameterParser& clientinitiv);

    // server_packet_handler_login.cpp
    void handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                     IncomingCommandPacket packet) override;
    Error run_login_command(const std::shared_ptr<Connection>& connection, const IncomingCommandPacket& packet);

    UDPServer& m_udp_server;
    SCBody& m_command_sink;
    SCBody_Pending_Connection_Limiter& m_pending_limiter;
    PacketLimiter& m_packet_limiter;
    const std::vector<std::string> m_addresses;
    const std::uint16_t m_port;
    std::atomic<Transport_Owner*> m_owner = nullptr;

    mutable std::mutex m_web_mutex; ///< Guards what follows.
    std::vector<std::weak_ptr<Datagram_Filter>> m_web_servers;

    Key_Agreement m_key_agreement;
    Endpoint_Table m_endpoints;
    Log_Throttle m_queue_warning;
    queue::Packet_Queue m_queues;
};

} // namespace com::zentravox::server::net
