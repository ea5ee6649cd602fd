/*
 * Rebuilds the voice routes of marked clients and channels from the tree and publishes them as one
 * new set of tables. Clients are handled before channels, because a channel's route takes its
 * listeners from the set that the client pass has just corrected.
 */
#include "server/virtual_server/core/route_updater.hpp"

#include <memory>
#include <utility>

#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {
namespace {

bool may_talk(const Client& client) {
    return client.isNormalClient() && !client.getVariableAsBool(CLIENT_AWAY) &&
           !client.getVariableAsBool(CLIENT_INPUT_MUTED) && client.getVariableAsBool(CLIENT_INPUT_HARDWARE);
}

bool may_hear(const Client& client) {
    return client.isNormalClient() && !client.getVariableAsBool(CLIENT_OUTPUT_MUTED) &&
           client.getVariableAsBool(CLIENT_OUTPUT_HARDWARE);
}

} // namespace

void Route_Updater::updateVoiceRoutes() {
    if (m_clients.empty() && m_channels.empty()) return;

    // Changes go into a copy, so the tables in use stay as they are until `publish` replaces them.
    auto routes = std::make_shared<VoiceRoutes>(*m_server.voice.routes());
    // This loop adds to `m_channels`. Run after the channel loop, its marks would be cleared below
    // without having been followed.
    for (const ClientID client : m_clients) update_client(*routes, client);
    for (const ChannelID channel : m_channels) update_channel(*routes, channel);
    m_server.voice.publish(std::move(routes));
    m_clients.clear();
    m_channels.clear();
}

void Route_Updater::update_client(VoiceRoutes& routes, ClientID id) {
    // Erased first, so that a client that has left or may no longer talk or hear drops out. An old
    // sender would also make `emplace` below keep the outdated route.
    routes.senders.erase(id);
    routes.listeners.erase(id);
    const Client* client = m_server.tree->getClient(id);
    if (!client) return;

    // This covers only the channel that the client is in now. Whoever moves or removes a client
    // must mark the channel it has left.
    markChannelVoiceRouteDirty(client->getClientChannelID());
    if (may_hear(*client)) routes.listeners.insert(id);
    if (may_talk(*client)) {
        // `at` throws if there is no session, so a client in the tree needs one before its routes
        // are updated.
        SenderRoute sender{id, client->getClientChannelID(), m_server.sessions.at(id).timeline};
        client->getClientMutedByList(sender.muted_by);
        routes.senders.emplace(id, std::make_shared<SenderRoute>(std::move(sender)));
    }
}

void Route_Updater::update_channel(VoiceRoutes& routes, ChannelID id) const {
    const Channel* channel = m_server.tree->getChannel(id);
    if (!channel) {
        routes.channels.erase(id);
        return;
    }

    ChannelRoute route{channel->getChannelParentID(), channel->get_subchannel_list(),
                       channel->getVariableAsBool(CHANNEL_CODEC_IS_UNENCRYPTED)};
    for (const auto& [member, client] : channel->clients()) {
        if (routes.listeners.contains(member)) route.add_listener(member, client->getTransmissionReceiveBase());
    }
    routes.channels.set(id, std::make_shared<ChannelRoute>(std::move(route)));
}

} // namespace com::zentravox::server
