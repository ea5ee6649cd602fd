#pragma once

#include <zentravox/server_callbacks.h>

#include "server/host/event_interface.hpp"

namespace com::zentravox {

/// Reports events to the host, through its own copy of the host's table.
class ServerLibFunctionsEventImpl final : public ServerLibEventInterface {
public:
    explicit ServerLibFunctionsEventImpl(const ServerLibFunctions& functions) : m_host(functions) {}

    bool isVoiceDataWanted() const override { return m_host.onVoiceDataEvent != nullptr; }
    void onVoiceData(VoiceBatchSource source) override;
    void onClientStartTalking(std::uint64_t serverID, ClientID client) override;
    void onClientStopTalking(std::uint64_t serverID, ClientID client) override;

    Error onClientConnected(const Variables& server, const Client& client, const Channel& channel) override;
    void onClientDisconnected(const Variables& server, const Client& client, const Channel& channel, ReasonID,
                              const std::string&) override;
    void onClientMoved(const Variables& server, const Client& client, const Channel& from, const Channel& to, ReasonID,
                       const std::string&) override;

    void onChannelCreated(const Variables& server, const Client* invoker, Channels channels) override;
    void onChannelEdited(const Variables& server, const Client* invoker, const Channel& channel) override;
    void onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) override;
    /// The host sees it as the creation of the channels.
    void onVirtualServerStarted(const Variables& server, Channels channels) override;

    void onServerTextMessage(std::uint64_t serverID, ClientID invoker, const std::string& text) override;
    void onChannelTextMessage(std::uint64_t serverID, ClientID invoker, ChannelID channel,
                              const std::string& text) override;

    void onFileTransferStatus(const ServerLibFileTransferEvent& event) override;
    void onUserLoggingMessage(const std::string& message, LogLevel level, const std::string& channel,
                              std::uint64_t serverID, const std::string& time,
                              const std::string& completeLine) override;

private:
    const ServerLibFunctions m_host;
};

} // namespace com::zentravox
