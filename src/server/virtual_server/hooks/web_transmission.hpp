#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/chanclients/ids.hpp"
#include "common/packet/endpoint.hpp"

namespace com::zentravox::server {

/// What a sender report says of one talker.
struct Stream_Alias {
    ClientID alias = 0;
    std::uint32_t rtp_timestamp = 0;
    std::uint32_t packet_count = 0;
    std::uint32_t octet_count = 0;
};

/// What the `TransmissionReceiveBase` of web clients is besides. It is called under the server lock, and must live
/// until the server's transport has been told to stop.
class Web_Transmission {
public:
    /// The unique identifier of the full session at this endpoint, if there is one.
    virtual std::optional<std::string> session_identity(const ZV_Endpoint_Both& endpoint) = 0;

    /// Gives that session its client ID. False if the session has ended meanwhile, or already has one.
    virtual bool bindClient(const ZV_Endpoint_Both& endpoint, ClientID client) = 0;

    virtual void sendStreamAliases(ClientID client, std::span<const Stream_Alias> talkers) = 0;

protected:
    virtual ~Web_Transmission() = default;
};

} // namespace com::zentravox::server
