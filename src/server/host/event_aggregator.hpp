#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "server/host/event_interface.hpp"

namespace com::zentravox {

/// Passes each event on to its sinks, in their order. Deleted chat messages are not passed on.
///
/// A sink that calls back into the server can destroy the objects of the event, so such a sink must come last.
class ServerLibEventAggregator final : public ServerLibEventInterface {
public:
    using Sinks = std::vector<std::unique_ptr<ServerLibEventInterface>>;
    using ServerLibEventInterface::onVirtualServerCreated;

    explicit ServerLibEventAggregator(Sinks sinks) : m_sinks(std::move(sinks)) {}
    ~ServerLibEventAggregator() override;

    bool isVoiceDataWanted() const override;
    /// Goes to the sinks that want voice, each of which sees the whole batch.
    void onVoiceData(VoiceBatchSource source) override;
    void onClientStartTalking(std::uint64_t serverID, ClientID client) override;
    void onClientStopTalking(std::uint64_t serverID, ClientID client) override;

    /// Stops at the first sink that refuses.
    Error onClientConnected(const Variables& server, const Client& client, const Channel& channel) override;
    void onClientDisconnected(const Variables& server, const Client& client, const Channel& channel, ReasonID reason,
                              const std::string& message) override;
    void onClientMoved(const Variables& server, const Client& client, const Channel& from, const Channel& to,
                       ReasonID reason, const std::string& message) override;

    void onChannelCreated(const Variables& server, const Client* invoker, Channels channels) override;
    void onChannelEdited(const Variables& server, const Client* invoker, const Channel& channel) override;
    void onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) override;

    void onServerTextMessage(std::uint64_t serverID, ClientID invoker, const std::string& text) override;
    void onChannelTextMessage(std::uint64_t serverID, ClientID invoker, ChannelID channel,
                              const std::string& text) override;

    void onFileTransferStatus(const ServerLibFileTransferEvent& event) override;
    void onUserLoggingMessage(const std::string& message, LogLevel level, const std::string& channel,
                              std::uint64_t serverID, const std::string& time,
                              const std::string& completeLine) override;

    void onVirtualServerCreated(const Variables& server, bool deployed) override;
    void onVirtualServerStarted(const Variables& server, Channels channels) override;
    void onVirtualServerStopped(const Variables& server, Channels channels) override;
    void onVirtualServerDestroyed(const Variables& server) override;

    void onClientCreated(const Variables& server, const Client& client) override;
    void onClientDestroyed(const Variables& server, const Client& client) override;
    void onClientUpdateHomebase(const Variables& server, ClientDBID client, const std::string& identifier,
                                bool set) override;
    void onChatRequest(const Variables& server, const std::string& type, const Client& requester,
                       const Client& target) override;

private:
    Sinks m_sinks;
};

} // namespace com::zentravox
