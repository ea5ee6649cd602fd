#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/net/init_exchange.hpp"
#include "common/net/packet_handler_base.hpp"

namespace com::zentravox {

/// A client's packet engine. It has at most one connection, under `server_connection_key`, and earns that through
/// the INIT exchange.
///
/// A login goes: `createConnection`, the IV, `start_new_connection`; on the server's key-agreement command
/// `set_init_done`, the keys and `Connection::set_command_encryption_ready`; on "initserver" `acceptConnection`.
/// A failure comes to the sink as "dummy_connectfailed", after which the connection is removed.
class PacketHandler final : public PacketHandler_Base {
public:
    /// The timer thread knows only the real time. With any other clock the owner calls `onTimerEvent`.
    PacketHandler(Transmission& transmission, SCBody& sink, std::uint64_t server_id,
                  const Clock& clock = Clock::steady());
    ~PacketHandler() override;

    /// Replaces the connection, if there is one.
    void createConnection(const ZV_Endpoint_Both& server, std::shared_ptr<GenericSocketData> socket);

    /// @param connect_text  The first command. The engine appends the cipher as " c=<n>", and before that " a=1" if
    ///                      `allow_x25519` is set and the cipher is AES-256.
    /// @param counter       A random number.
    void start_new_connection(std::string connect_text, std::uint32_t counter,
                              const std::vector<Protocol_Encryption_Cipher>& ciphers, bool allow_x25519);

    /// Whether the connect text of this connection went out with " a=1".
    bool asked_for_x25519() const;

    /// Ends the INIT exchange, whose last step the server has answered with a command.
    void set_init_done();

    std::shared_ptr<Connection> connection() const { return getAcceptedConnectionSoftly(server_connection_key); }

    /// @return `connection_lost` without a connection, `invalid_client_id` for ID 0.
    Error acceptConnection(const ZV_Endpoint_Both& peer, std::uint16_t client_id, Connection* connection,
                           bool supports_latency_deviation, bool compression_capable) override;
    void removeConnection(std::uint16_t key) override;
    void removeConnection(const ZV_Endpoint_Both&) override {}
    void removeConnection(Connection& connection) override;
    std::shared_ptr<Connection> getConnectionSoftly(std::uint16_t, const ZV_Endpoint_Both&) override {
        return connection();
    }

    void onTimerEvent(std::uint64_t now) override;

private:
    using Init_Lock = std::unique_lock<std::mutex>;

    void inINITPacket(const IncomingINITPacket& reply) override;
    void handleResendingPacketOnUnacceptedConnection(const std::shared_ptr<Connection>& connection,
                                                     IncomingCommandPacket packet) override;

    /// Needs the INIT lock.
    void end_connection(const Connection* only);

    // These take over the INIT lock of a running exchange, and release it before they call out.
    void outINITPacket_getCookie(Init_Lock lock);
    void inINITPacket_SetCookie(Init_Lock lock, const IncomingINITPacket& reply);
    void inINITPacket_SetPuzzle(Init_Lock lock, const IncomingINITPacket& reply);
    void send_solution(Init_Lock lock, Bytes solved_puzzle, const CustomTiming& stopwatch);
    void packetSendInit(Init_Lock lock, OutgoingINITPacket step);
    void send_to_server(Init_Lock lock, OutgoingINITPacket step);
    void fail(Init_Lock lock, Error status);

    /// Guards what follows, and the coming and going of the connection: an exchange always has its connection.
    mutable std::mutex m_init_mutex;
    std::optional<Init_Exchange> m_exchange;
    bool m_asked_for_x25519 = false;
    std::uint64_t m_solution_ignored_until = 0; ///< It outlasts the connection, as the local port does.
};

} // namespace com::zentravox
