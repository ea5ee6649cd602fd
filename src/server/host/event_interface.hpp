#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <zentravox/server_callbacks.h>

#include "server/virtual_server/hooks/server_events.hpp"

namespace com::zentravox {

/// One period of one talker's decoded voice. The samples are lent for the call that delivers them.
struct Voice_Entry {
    std::uint64_t serverID;
    ClientID clientID;
    unsigned char* data;
    unsigned size; ///< In bytes.
    unsigned frequency;
};

/// Gives the entries of a batch one by one, and then nothing. A copy goes on from the same place by itself.
using VoiceBatchSource = std::function<std::optional<Voice_Entry>()>;

/// A sink for all that the library reports: what the virtual servers do, and the following. This base ignores it all.
class ServerLibEventInterface : public server::Server_Events {
public:
    /// @name Voice
    /// The library decodes voice only if a sink wants it when the library starts. No server lock is held.
    /// @{
    virtual bool isVoiceDataWanted() const { return false; }
    virtual void onVoiceData(VoiceBatchSource) {}
    virtual void onClientStartTalking(std::uint64_t /*serverID*/, ClientID) {}
    virtual void onClientStopTalking(std::uint64_t /*serverID*/, ClientID) {}
    /// @}

    virtual void onUserLoggingMessage(const std::string& /*message*/, LogLevel, const std::string& /*channel*/,
                                      std::uint64_t /*serverID*/, const std::string& /*time*/,
                                      const std::string& /*completeLine*/) {}

    /// `deployed` marks a server restored from a snapshot, which the library's own never are.
    virtual void onVirtualServerCreated(const Variables& /*server*/, bool /*deployed*/) {}
    void onVirtualServerCreated(const Variables& server) final { onVirtualServerCreated(server, false); }

    /// @name Accounts and chat rooms
    /// For an embedding that keeps such things. The library raises none of them.
    /// @{
    virtual void onClientCreated(const Variables& /*server*/, const Client&) {}
    virtual void onClientDestroyed(const Variables& /*server*/, const Client&) {}
    virtual void onClientUpdateHomebase(const Variables& /*server*/, ClientDBID, const std::string& /*identifier*/,
                                        bool /*set*/) {}
    virtual void onChatRequest(const Variables& /*server*/, const std::string& /*type*/, const Client& /*requester*/,
                               const Client& /*target*/) {}
    virtual void onChatMessageDeleted(const Variables& /*server*/, const Client* /*invoker*/,
                                      const std::string& /*room_alias*/, std::span<const std::string> /*messages*/) {}
    /// @}
};

} // namespace com::zentravox
