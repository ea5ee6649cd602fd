#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <zentravox/server_callbacks.h>
#include <zentravox/types.h>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::server {

/// What a virtual server reports. This base ignores it all.
///
/// Every call is made under the server lock, at a moment when the clients' views agree with the tree, so the host may
/// call back into the server. That can destroy the objects passed: take what is needed of them first.
/// `server` is the server's property record, with its ID in `virtualserver_id`. A null invoker is the server itself.
class Server_Events {
public:
    using Channels = std::span<const Channel* const>;

    virtual ~Server_Events() = default;

    /// The login has passed every check, and nobody knows of the client yet. An error refuses it; otherwise
    /// `onClientDisconnected` follows exactly once.
    virtual Error onClientConnected(const Variables& /*server*/, const Client&, const Channel&) { return Error::ok; }

    /// The client is still in the tree.
    virtual void onClientDisconnected(const Variables& /*server*/, const Client&, const Channel&, ReasonID,
                                      const std::string& /*reason*/) {}

    virtual void onClientMoved(const Variables& /*server*/, const Client&, const Channel& /*from*/,
                               const Channel& /*to*/, ReasonID, const std::string& /*reason*/) {}

    virtual void onChannelCreated(const Variables& /*server*/, const Client* /*invoker*/, Channels) {}
    virtual void onChannelEdited(const Variables& /*server*/, const Client* /*invoker*/, const Channel&) {}

    /// The channels have left the tree, children before their parents. They outlive the call.
    virtual void onChannelDeleted(const Variables& /*server*/, const Client* /*invoker*/, Channels) {}

    virtual void onServerTextMessage(std::uint64_t /*serverID*/, ClientID /*invoker*/, const std::string& /*text*/) {}
    virtual void onChannelTextMessage(std::uint64_t /*serverID*/, ClientID /*invoker*/, ChannelID,
                                      const std::string& /*text*/) {}

    /// A transfer of a client that is still there has ended.
    virtual void onFileTransferStatus(const ServerLibFileTransferEvent&) {}

    /// The server's properties held no key pair when it started.
    virtual void onVirtualServerCreated(const Variables& /*server*/) {}
    virtual void onVirtualServerStarted(const Variables& /*server*/, Channels) {}
    virtual void onVirtualServerStopped(const Variables& /*server*/, Channels) {}
    virtual void onVirtualServerDestroyed(const Variables& /*server*/) {}
};

} // namespace com::zentravox::server
