#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/net/ack_manager.hpp"
#include "common/net/connection_table.hpp"
#include "common/net/sc_body.hpp"
#include "common/net/traffic_tally.hpp"
#include "common/net/transmission.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "common/packet/init_packet.hpp"
#include "common/time/periodic_timer.hpp"
#include "log/log.hpp"
#include "log/log_throttle.hpp"

namespace com::zentravox {

/// The packet engine, between a `Transmission` and an `SCBody`. It checks, decrypts, acknowledges and orders what
/// comes in; numbers, compresses, splits, encrypts and resends what goes out; and watches its peers with pings.
///
/// Any thread may call it, and it holds no lock while it calls out. A subclass decides how connections come and go. It
/// also starts the timer, and stops it first thing in its destructor; with an injected clock, call `onTimerEvent` by
/// hand instead.
class PacketHandler_Base : public TransmissionReceiveBase, public PeriodicTimedTimer {
public:
    static constexpr std::uint32_t tick_period = 10; ///< Milliseconds.

    void inPacket(IncomingPacket packet) override;
    void packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t server_id = 0) override;
    void relay_voice(const OutgoingVoicePacket& packet, std::span<const std::uint16_t> receivers,
                     std::uint64_t server_id = 0) override;
    void onRemoveConnection_clid(std::uint16_t client_id) override { removeConnection(client_id); }
    Client_Addresses get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client_id) override;
    void onTimerEvent(std::uint64_t now) override;

    /// Gives a pending connection its client ID, and notes what the peer understands.
    virtual Error acceptConnection(const ZV_Endpoint_Both& peer, std::uint16_t client_id, Connection* connection,
                                   bool supports_latency_deviation, bool compression_capable) = 0;

    /// A connection that has left for good should be `set_dead`, which ends its resends and deliveries.
    virtual void removeConnection(std::uint16_t client_id) = 0;
    virtual void removeConnection(const ZV_Endpoint_Both& peer) = 0;

    /// Removes this very connection, if it is still there, and spares a newer one with its ID or its address.
    virtual void removeConnection(Connection& connection) = 0;

    /// The connection of a client ID or, for 0, of an address. Null if there is none.
    virtual std::shared_ptr<Connection> getConnectionSoftly(std::uint16_t client_id, const ZV_Endpoint_Both& peer) = 0;

    std::shared_ptr<Connection> getAcceptedConnectionSoftly(std::uint16_t client_id) const;
    std::size_t getConnectedClientCount() const { return m_AcceptedConnection.size(); }
    bool isConnectionEmpty() const { return getConnectedClientCount() == 0; }

    /// The traffic of all connections together, brought up to date once a second.
    const Connection& getPacketHandlerWideStatConnection() const { return m_statistics; }

    /// Send to the connection that the packet names, and to a given one. A command that does not fit into the
    /// connection's queue ends it.
    void addOutPacket(OutgoingPacket&& packet);
    void addOutPacket_con(Connection& connection, OutgoingPacket&& packet);

    /// Queues a command for the connection that it names, whole or not at all; the connection goes on either way.
    /// @retval Error::not_connected           There is no such connection, or it has ended.
    /// @retval Error::currently_not_possible  The queue has no room for all its packets now.
    /// @retval Error::invalid_parameter_size  It takes more packets than the peer can receive at once.
    Error queue_command(OutgoingResendingPacket&& command);

    /// Answers a peer that has no connection.
    void addOutINITPacket(OutgoingINITPacket packet, const Packet_Origin& route);

    /// These give `invalid_client_id` when the client has no connection.
    Error updateRemoteConnectionInfo(std::uint16_t client_id, const ParameterParser& report);
    /// @param outdated  Set when the client should be asked for a new report.
    Error getRemoteConnectionInfoPropsString(std::uint16_t client_id, int mask, bool& outdated,
                                             std::string& text) const;

    /// @name Key exchange
    /// The operations of the `Connection` to `peer`. False also when there is none.
    /// @{
    bool setIV(const ZV_Endpoint_Both& peer, Byte_View bytes, std::size_t offset);
    bool setIVFirst(const ZV_Endpoint_Both& peer, std::string_view text);
    bool setIVSecond(const ZV_Endpoint_Both& peer, std::string_view text);
    bool set_encryption_type(const ZV_Endpoint_Both& peer, Shared_Secret_Type type);
    bool setSharedSecretData(const ZV_Endpoint_Both& peer, Byte_View secret, std::string_view peer_key);
    bool setSharedSecretData_ed25519(const ZV_Endpoint_Both& peer, Byte_View secret, std::string_view peer_key);
    bool setSharedSecretData_x25519_alpha(const ZV_Endpoint_Both& peer, Byte_View secret, std::string_view peer_key);
    void clearAckWaiters(const ZV_Endpoint_Both& peer);
    /// @}

    std::string getPrintable() const;

protected:
    /// @param server_id  The virtual server or the connection handler; it goes to the sink and into the log.
    PacketHandler_Base(Role role, Transmission& transmission, SCBody& sink, std::uint64_t server_id,
                       const Clock& clock = Clock::steady());

    virtual void inINITPacket(const IncomingINITPacket& packet) = 0;

    /// Takes the whole commands of a connection that is still pending, in order.
    virtual void handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                             IncomingCommandPacket packet) = 0;

    /// Takes every valid packet but those of the INIT exchange. A server queues them for its workers.
    virtual void schedule_packet(IncomingPacket packet) { inPacket_split(std::move(packet)); }

    /// Whether the owner has so much of an accepted peer's work waiting that its commands are better left
    /// unacknowledged, to come again, than taken and then found to be too many. Those taken already are not handed
    /// over meanwhile: they wait, and the timer hands them over once this turns false.
    virtual bool holds_back_commands_of(const Connection&) { return false; }

    /// The peer has all commands up to the one marked final. It may be called more than once.
    virtual void on_final_packet_acknowledged(Connection&) {}

    /// All the work on one received packet.
    void inPacket_split(IncomingPacket packet);

    /// Hands a command to the sink, marked with the connection that it came from.
    void deliver(const Connection& from, IncomingCommandPacket packet) {
        packet.set_link(from.link_id());
        m_sink.inPacket(std::move(packet), this, m_ServerID);
    }

    /// These tell the sink that a connection has ended.
    void report_connect_failed(const Connection& connection, Error status);
    /// @param goodbye_acknowledged  Whether its final command and all before it were acknowledged.
    void report_connection_lost(const Connection& connection, bool goodbye_acknowledged);
    void handleConnectionStaleness(const Connection& connection);

    const Role m_role;
    const Clock& m_clock;
    const std::uint64_t m_ServerID;
    const Log_Channel m_log;

    /// The connections that are pinged, and found by `relay_voice`.
    Connection_Table m_AcceptedConnection;

private:
    void report(const Connection& connection, std::string_view notice);

    template <class... Parameters, class... Arguments>
    bool forward_to(const ZV_Endpoint_Both& peer, bool (Connection::*operation)(Parameters...), Arguments... arguments);

    // packet_handler_receive.cpp
    void receive_on(const std::shared_ptr<Connection>& connection, IncomingPacket packet);
    void warn_of_drop(Log_Throttle& throttle, const Log_Channel& channel, std::string_view reason);
    void on_acknowledgement(Connection& connection, Packet_Type command_type, const IncomingConfirmationPacket& ack);
    void acknowledge(Connection& connection, Packet_Type command_type, std::uint16_t id);
    void acknowledge_handed_over(Connection& connection, Packet_Type command_type);
    void deliver_commands(const std::shared_ptr<Connection>& connection, Packet_Type type);
    void hand_over(const std::shared_ptr<Connection>& connection, Packet_Type type,
                   std::vector<IncomingResendingPacket> packets);
    /// Leaves the connection's commands of the type to the timer, which hands them over once the owner has room.
    void hold(const std::shared_ptr<Connection>& connection, Packet_Type type);
    void hand_over_held();

    // packet_handler_send.cpp
    /// @param refusable  Whether whoever sends it is told of a full queue; if not, the queue's end is decided here.
    Error send_command(Connection& connection, OutgoingResendingPacket command, bool refusable);
    void on_full_queue(Connection& connection, std::size_t packets);
    void send_once(Connection& connection, OutgoingPacket& packet);
    void sendSendQueueWaiters(Connection& connection);
    void launch(Connection& connection, Command_Flight flight);
    void send_counted(Connection& connection, Packet_Type type, Byte_Span datagram, const Packet_Origin& route);
    void transmit(Packet_Type type, Byte_Span datagram, const Packet_Origin& route);

    // packet_handler_timer.cpp
    void onTimerEventConnection(std::uint64_t now);
    void watch_pending(Connection& connection);
    void watch_accepted(Connection& connection, std::uint64_t now);
    void update_statistics(std::uint64_t now);
    void send_loss_report();
    void resend_due(std::uint64_t now);
    void give_up(Connection& connection, Connection::Give_Up reason);

    Transmission& m_transmission;
    SCBody& m_sink;
    AckManager m_ack_manager;
    Traffic_Tally m_sent;
    Traffic_Tally m_received;
    Connection m_statistics;

    // A peer, and for the first even a stranger, can provoke these warnings with every packet.
    static constexpr std::chrono::seconds warning_pause{10};
    Log_Throttle m_window_warning{warning_pause};
    Log_Throttle m_cache_warning{warning_pause};
    Log_Throttle m_whisper_warning{warning_pause};
    Log_Throttle m_join_warning{warning_pause};

    std::mutex m_held_mutex; ///< Guards what follows.
    std::vector<std::pair<std::shared_ptr<Connection>, Packet_Type>> m_held;

    // Only the timer touches these.
    std::uint64_t m_ticks = 0;
    std::uint64_t m_last_statistics_time = 0;
    std::uint32_t m_seconds = 0;
};

} // namespace com::zentravox
