#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/encryption/certificates/certificate_data.hpp"
#include "common/errors/error.hpp"
#include "common/packet/endpoint.hpp"
#include "common/packet/protection.hpp"
#include "server/net/transport_owner.hpp"

namespace com::zentravox {
class KeyManager;
class TransmissionReceiveBase;
} // namespace com::zentravox

namespace com::zentravox::server::net {

/// The traffic of all connections of a virtual server, of all kinds.
struct Traffic_Totals {
    struct Direction {
        std::uint64_t packets = 0;
        std::uint64_t bytes = 0;
        std::uint64_t bandwidth_last_second = 0;
        std::uint64_t bandwidth_last_minute = 0;
    };

    Direction sent;
    Direction received;
};

/// The UDP transport of one virtual server, as that server sees it: `Server_Packet_Handler`, or a test's stand-in.
///
/// `stop` and the destructor are called without the server lock, and everything else under it.
class Server_Transport {
public:
    struct Connection_Info {
        Error error; ///< `invalid_client_id` when the client has no connection here.
        std::string properties{};
        bool report_missing = false; ///< The client's own figures are absent or too old.
    };

    /// Waits for the transport's threads.
    virtual ~Server_Transport() = default;

    /// This same object, as the sender of packets.
    virtual TransmissionReceiveBase& transmission() = 0;

    /// @name Life
    /// @{
    /// Gives the handshake its credentials, before `start`. The identity outlives the transport.
    virtual void set_managers(KeyManager& identity, zentravox3::certificates::Certificate_Data certificate) = 0;

    /// The ciphers that new connections may choose from.
    virtual void set_encryption_ciphers(Cipher_Set ciphers) = 0;

    /// Binds the port. The owner outlives the transport.
    /// @return `port_already_in_use` or `unable_to_bind_network_port`.
    virtual Error start(Transport_Owner& owner) = 0;

    /// Closes the port and its web sessions. May be called without a `start`.
    virtual void stop() = 0;

    /// What `start` was given. Set before the first packet is received.
    virtual Transport_Owner* owner() const = 0;
    /// @}

    /// @name Addresses
    /// @{
    /// The addresses that it was configured with.
    virtual std::vector<std::string> bind_addresses() const = 0;
    virtual std::vector<ZV_Endpoint_Both> get_binding_endpoints() const = 0;
    virtual std::vector<std::string> get_binding_ips() const = 0;
    /// @}

    /// @name Connections
    /// @{
    /// The accepted connections, with those whose final packet is still under way. Needs no lock.
    virtual std::size_t accepted_connection_count() const = 0;
    virtual Traffic_Totals traffic_totals() const = 0;

    /// The connection's properties of the mask, as parameters.
    virtual Connection_Info connection_info(std::uint16_t client_id, int mask) const = 0;

    /// Stores a client's `setconnectioninfo`; `invalid_client_id` when it has no connection here.
    virtual Error store_connection_info(std::uint16_t client_id, const ParameterParser& report) = 0;

    /// Stores a client's `connectioninfoautoupdate`. One without a connection here is ignored.
    virtual Error store_packet_loss(std::uint16_t client_id, const ParameterParser& report) = 0;
    /// @}
};

} // namespace com::zentravox::server::net
