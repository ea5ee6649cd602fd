#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/errors/error.hpp"
#include "common/packet/endpoint.hpp"
#include "common/properties/permissions.hpp"

namespace com::zentravox {
class IncomingVoicePacket;
class IncomingVoiceWhisperPacket;
class ParameterParser;
} // namespace com::zentravox

namespace com::zentravox::server::net {

struct Login_Result {
    Error error;               ///< `ok_0x0004` for a refusal that the client has already been told of.
    Permission permission = 0; ///< The one that was missing, if any.
};

/// A UDP connection that has sent `clientinit`, as the login sees it.
///
/// All calls come from the virtual server's strand, and none once the transport has been told to stop.
class Login_Connection {
public:
    struct Capabilities {
        bool voice_latency_deviation = false;
        bool compression = false;
    };

    virtual ~Login_Connection() = default;

    virtual const ZV_Endpoint_Both& endpoint() const = 0;

    /// Whether the key agreement is done, and no login has succeeded on the connection yet.
    virtual bool awaits_login() const = 0;

    /// The public key of the identity that the handshake proved.
    virtual std::string getPublicKey() const = 0;

    /// Files the connection under its client ID and marks it as logged in.
    virtual Error acceptConnection(std::uint16_t client_id, Capabilities capabilities) = 0;

    /// The last call. After a refusal the transport answers the client and drops the connection.
    virtual void finish(const Login_Result& result) = 0;
};

/// A virtual server as its transport sees it. No call waits for the server lock.
class Transport_Owner {
public:
    virtual std::uint64_t getServerID() const = 0;
    virtual bool isWebRtcEnabled() const = 0;

    /// Queues a `clientinit`, whose outcome goes to `Login_Connection::finish`.
    virtual void post_client_init(std::shared_ptr<Login_Connection> connection, const ParameterParser& command) = 0;

    /// Whether so much of a client's work waits that its further commands should wait for their turn on its side.
    virtual bool is_backed_up(std::uint16_t /*client_id*/) const { return false; }

    /// These forward a decrypted, valid packet on the calling thread.
    virtual void routeVoicePacket(const IncomingVoicePacket& packet) = 0;
    virtual void routeWhisperPacket(const IncomingVoiceWhisperPacket& packet) = 0;

protected:
    virtual ~Transport_Owner() = default;
};

} // namespace com::zentravox::server::net
