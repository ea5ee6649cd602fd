#pragma once

#include <cstdint>

#include "common/packet/incoming_command.hpp"
#include "common/packet/incoming_voice.hpp"

namespace com::zentravox {

class TransmissionReceiveBase;

/// Takes what a transport has received. The calls come from several threads at once, with no lock of the transport
/// held, but the commands of one connection and priority come one after the other and in order.
///
/// The transport's own notices come as commands too, with `is_internal()` set:
///
///     dummy_newip                        the peer's address has changed
///     dummy_connectfailed status=<code>  a connection ended before it was accepted
///     dummy_connectionlost immediate=1   an accepted connection ended
///     dummy_timerevent                   on a client, once a second while it is accepted
class SCBody {
public:
    virtual ~SCBody() = default;

    virtual void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) = 0;
    virtual void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) = 0;
    virtual void inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase* source,
                          std::uint64_t server_id) = 0;
};

/// Keeps count of the connections of a server that have not logged in yet.
class SCBody_Pending_Connection_Limiter {
public:
    virtual ~SCBody_Pending_Connection_Limiter() = default;

    virtual bool allowNewConnection(const ZV_Endpoint_Both& peer, int socket_id, std::uint64_t server_id) = 0;
    virtual void addPendingConnection(const ZV_Endpoint_Both& peer) = 0;
    virtual void removePendingConnection(const ZV_Endpoint_Both& peer) = 0;
};

} // namespace com::zentravox
