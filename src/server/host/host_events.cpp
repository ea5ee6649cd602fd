#include "server/host/host_events.hpp"

#include <vector>

#include "server/host/host_call.hpp"

namespace com::zentravox {
namespace {

using server::call_host;
using server::notify_host;

std::uint64_t id_of_server(const Variables& server) {
    return server.getVariableAsUInt64(VIRTUALSERVER_ID);
}

ClientID id_of(const Client* invoker) {
    return invoker ? invoker->getClientID() : 0;
}

/// The IDs are taken first, because any of the calls may delete the channels or remove the invoker.
void report_each(auto* callback, const Variables& server, const Client* invoker,
                 ServerLibEventInterface::Channels channels) {
    if (!callback) return;
    const ClientID invoker_id = id_of(invoker);
    std::vector<ChannelID> ids;
    for (const Channel* channel : channels) ids.push_back(channel->getChannelID());
    for (const ChannelID id : ids) call_host(callback, id_of_server(server), invoker_id, id);
}

} // namespace

void ServerLibFunctionsEventImpl::onVoiceData(VoiceBatchSource source) {
    while (const auto entry = source()) {
        notify_host(m_host.onVoiceDataEvent, entry->serverID, entry->clientID, entry->data, entry->size,
                    entry->frequency);
    }
}

void ServerLibFunctionsEventImpl::onClientStartTalking(std::uint64_t serverID, ClientID client) {
    notify_host(m_host.onClientStartTalkingEvent, serverID, client);
}

void ServerLibFunctionsEventImpl::onClientStopTalking(std::uint64_t serverID, ClientID client) {
    notify_host(m_host.onClientStopTalkingEvent, serverID, client);
}

Error ServerLibFunctionsEventImpl::onClientConnected(const Variables& server, const Client& client,
                                                     const Channel& channel) {
    unsigned refusal = ERROR_ok;
    notify_host(m_host.onClientConnectedEvent, id_of_server(server), client.getClientID(), channel.getChannelID(),
                &refusal);
    return Error::from_code(refusal);
}

void ServerLibFunctionsEventImpl::onClientDisconnected(const Variables& server, const Client& client,
                                                       const Channel& channel, ReasonID, const std::string&) {
    notify_host(m_host.onClientDisconnectedEvent, id_of_server(server), client.getClientID(), channel.getChannelID());
}

void ServerLibFunctionsEventImpl::onClientMoved(const Variables& server, const Client& client, const Channel& from,
                                                const Channel& to, ReasonID, const std::string&) {
    notify_host(m_host.onClientMovedEvent, id_of_server(server), client.getClientID(), from.getChannelID(),
                to.getChannelID());
}

void ServerLibFunctionsEventImpl::onChannelCreated(const Variables& server, const Client* invoker, Channels channels) {
    report_each(m_host.onChannelCreatedEvent, server, invoker, channels);
}

void ServerLibFunctionsEventImpl::onChannelEdited(const Variables& server, const Client* invoker,
                                                  const Channel& channel) {
    notify_host(m_host.onChannelEditedEvent, id_of_server(server), id_of(invoker), channel.getChannelID());
}

void ServerLibFunctionsEventImpl::onChannelDeleted(const Variables& server, const Client* invoker, Channels channels) {
    report_each(m_host.onChannelDeletedEvent, server, invoker, channels);
}

void ServerLibFunctionsEventImpl::onVirtualServerStarted(const Variables& server, Channels channels) {
    onChannelCreated(server, nullptr, channels);
}

void ServerLibFunctionsEventImpl::onServerTextMessage(std::uint64_t serverID, ClientID invoker,
                                                      const std::string& text) {
    notify_host(m_host.onServerTextMessageEvent, serverID, invoker, text.c_str());
}

void ServerLibFunctionsEventImpl::onChannelTextMessage(std::uint64_t serverID, ClientID invoker, ChannelID channel,
                                                       const std::string& text) {
    notify_host(m_host.onChannelTextMessageEvent, serverID, invoker, channel, text.c_str());
}

void ServerLibFunctionsEventImpl::onFileTransferStatus(const ServerLibFileTransferEvent& event) {
    notify_host(m_host.onFileTransferEvent, &event);
}

void ServerLibFunctionsEventImpl::onUserLoggingMessage(const std::string& message, LogLevel level,
                                                       const std::string& channel, std::uint64_t serverID,
                                                       const std::string& time, const std::string& completeLine) {
    notify_host(m_host.onUserLoggingMessageEvent, message.c_str(), level, channel.c_str(), serverID, time.c_str(),
                completeLine.c_str());
}

} // namespace com::zentravox
