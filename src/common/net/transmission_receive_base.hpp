#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/net/stream_alias.hpp"
#include "common/packet/incoming_packet.hpp"
#include "common/packet/outgoing_voice.hpp"

namespace com::zentravox {

/// The two ends of a client's connection. An end that is not known has no address; ports may be 0.
struct Client_Addresses {
    ZV_Endpoint_Both source;      ///< The client's address.
    ZV_Endpoint_Both destination; ///< The local address to which it sends.
};

/// An owner of connections: a packet engine, or the transport of web clients.
class TransmissionReceiveBase {
public:
    virtual ~TransmissionReceiveBase() = default;

    /// Takes a datagram as it came from a socket.
    virtual void inPacket(IncomingPacket packet) = 0;

    /// Sends to the connection that the packet names, or drops the packet if there is none.
    virtual void packetSend(std::unique_ptr<OutgoingPacket> packet, std::uint64_t server_id = 0) = 0;

    /// Sends one copy of a server's voice packet to each of the receivers, whichever the packet itself names.
    /// The packet engine does this far more cheaply than through `packetSend`.
    virtual void relay_voice(const OutgoingVoicePacket& packet, std::span<const std::uint16_t> receivers,
                             std::uint64_t server_id = 0) {
        for (const std::uint16_t receiver : receivers) {
            auto copy = std::make_unique<OutgoingVoicePacket>(packet);
            copy->setClientID(receiver);
            packetSend(std::move(copy), server_id);
        }
    }

    virtual void onRemoveConnection_clid(std::uint16_t client_id) = 0;
    virtual Client_Addresses get_client_src_dst_ip(std::uint64_t server_id, std::uint16_t client_id) = 0;

    /// For transports that have a socket for each connection. One that has not ignores them, and answers 0.
    virtual void onRemoveConnection_networkid(int /*socket_id*/) {}
    virtual void setServerID(std::uint64_t /*server_id*/, int /*socket_id*/) {}
    virtual void setClientID(std::uint16_t /*client_id*/, int /*socket_id*/) {}
    virtual std::uint64_t getServerID(int /*socket_id*/) { return 0; }
    virtual std::uint16_t getClientID(int /*socket_id*/) { return 0; }

    /// @name For the transport of web clients
    /// A web client logs in on a session of its own before it has a client ID. Other transports have no sessions, and
    /// answer nothing. The virtual server calls these under its lock.
    /// @{
    /// The unique identifier of the logged-in session at this endpoint, if there is one.
    virtual std::optional<std::string> session_identity(const ZV_Endpoint_Both& /*endpoint*/) { return std::nullopt; }

    /// Gives that session its client ID. False if the session has ended meanwhile, or already has one.
    virtual bool bindClient(const ZV_Endpoint_Both& /*endpoint*/, std::uint16_t /*client_id*/) { return false; }

    virtual void sendStreamAliases(std::uint16_t /*client_id*/, std::span<const Stream_Alias> /*talkers*/) {}
    /// @}
};

} // namespace com::zentravox
