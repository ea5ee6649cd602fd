#include "server/host/event_aggregator.hpp"

#include <algorithm>

namespace com::zentravox {

ServerLibEventAggregator::~ServerLibEventAggregator() {
    while (!m_sinks.empty()) m_sinks.pop_back();
}

bool ServerLibEventAggregator::isVoiceDataWanted() const {
    return std::ranges::any_of(m_sinks, &ServerLibEventInterface::isVoiceDataWanted);
}

void ServerLibEventAggregator::onVoiceData(VoiceBatchSource source) {
    for (const auto& sink : m_sinks) {
        if (sink->isVoiceDataWanted()) sink->onVoiceData(source);
    }
}

Error ServerLibEventAggregator::onClientConnected(const Variables& server, const Client& client,
                                                  const Channel& channel) {
    for (const auto& sink : m_sinks) {
        if (auto error = sink->onClientConnected(server, client, channel)) return error;
    }
    return Error::ok;
}

void ServerLibEventAggregator::onClientStartTalking(std::uint64_t serverID, ClientID client) {
    for (const auto& sink : m_sinks) sink->onClientStartTalking(serverID, client);
}

void ServerLibEventAggregator::onClientStopTalking(std::uint64_t serverID, ClientID client) {
    for (const auto& sink : m_sinks) sink->onClientStopTalking(serverID, client);
}

void ServerLibEventAggregator::onClientDisconnected(const Variables& server, const Client& client,
                                                    const Channel& channel, ReasonID reason,
                                                    const std::string& message) {
    for (const auto& sink : m_sinks) sink->onClientDisconnected(server, client, channel, reason, message);
}

void ServerLibEventAggregator::onClientMoved(const Variables& server, const Client& client, const Channel& from,
                                             const Channel& to, ReasonID reason, const std::string& message) {
    for (const auto& sink : m_sinks) sink->onClientMoved(server, client, from, to, reason, message);
}

void ServerLibEventAggregator::onChannelCreated(const Variables& server, const Client* invoker, Channels channels) {
    for (const auto& sink : m_sinks) sink->onChannelCreated(server, invoker, channels);
}

void ServerLibEventAggregator::onChannelEdited(const Variables& server, const Client* invoker, const Channel& channel) {
    for (const auto& sink : m_sinks) sink->onChannelEdited(server, invoker, channel);
}

void ServerLibEventAggregator::onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) {
    for (const auto& sink : m_sinks) sink->onChannelDeleted(server, invoker, channels);
}

void ServerLibEventAggregator::onServerTextMessage(std::uint64_t serverID, ClientID invoker, const std::string& text) {
    for (const auto& sink : m_sinks) sink->onServerTextMessage(serverID, invoker, text);
}

void ServerLibEventAggregator::onChannelTextMessage(std::uint64_t serverID, ClientID invoker, ChannelID channel,
                                                    const std::string& text) {
    for (const auto& sink : m_sinks) sink->onChannelTextMessage(serverID, invoker, channel, text);
}

void ServerLibEventAggregator::onFileTransferStatus(const ServerLibFileTransferEvent& event) {
    for (const auto& sink : m_sinks) sink->onFileTransferStatus(event);
}

void ServerLibEventAggregator::onUserLoggingMessage(const std::string& message, LogLevel level,
                                                    const std::string& channel, std::uint64_t serverID,
                                                    const std::string& time, const std::string& completeLine) {
    for (const auto& sink : m_sinks) sink->onUserLoggingMessage(message, level, channel, serverID, time, completeLine);
}

void ServerLibEventAggregator::onVirtualServerCreated(const Variables& server, bool deployed) {
    for (const auto& sink : m_sinks) sink->onVirtualServerCreated(server, deployed);
}

void ServerLibEventAggregator::onVirtualServerStarted(const Variables& server, Channels channels) {
    for (const auto& sink : m_sinks) sink->onVirtualServerStarted(server, channels);
}

void ServerLibEventAggregator::onVirtualServerStopped(const Variables& server, Channels channels) {
    for (const auto& sink : m_sinks) sink->onVirtualServerStopped(server, channels);
}

void ServerLibEventAggregator::onVirtualServerDestroyed(const Variables& server) {
    for (const auto& sink : m_sinks) sink->onVirtualServerDestroyed(server);
}

void ServerLibEventAggregator::onClientCreated(const Variables& server, const Client& client) {
    for (const auto& sink : m_sinks) sink->onClientCreated(server, client);
}

void ServerLibEventAggregator::onClientDestroyed(const Variables& server, const Client& client) {
    for (const auto& sink : m_sinks) sink->onClientDestroyed(server, client);
}

void ServerLibEventAggregator::onClientUpdateHomebase(const Variables& server, ClientDBID client,
                                                      const std::string& identifier, bool set) {
    for (const auto& sink : m_sinks) sink->onClientUpdateHomebase(server, client, identifier, set);
}

void ServerLibEventAggregator::onChatRequest(const Variables& server, const std::string& type, const Client& requester,
                                             const Client& target) {
    for (const auto& sink : m_sinks) sink->onChatRequest(server, type, requester, target);
}

} // namespace com::zentravox
