/*
 * Adds and removes the channels whose clients a client can see. Subscribing first asks the host
 * about each channel, then changes the tree in one go for those allowed; unsubscribing asks
 * nobody. Both gather the channels that really changed into a single notice to the client, and
 * send none if nothing changed.
 */
#include "server/virtual_server/channels/subscriptions.hpp"

#include <algorithm>
#include <vector>

#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

/// Answers whether there was a channel among them that the client did not see yet.
bool subscribe(Server_Context& server, Client& client, const std::vector<Channel_Ref>& channels) {
    const ClientID id = client.getClientID();
    const std::uint64_t now = server.now();
    ParameterBuilder notice("notifychannelsubscribed");
    for (const Channel_Ref& wanted : channels) {
        Channel* channel = wanted.get();
        // A channel listed twice is subscribed once, as the second pass finds the client already
        // there. One that the host deleted after allowing it is skipped.
        if (!channel || channel->clientIsSubscribed(id)) continue;
        channel->clientSubscribe(&client);
        // The client receives the occupants of each channel before the notice that confirms the
        // subscriptions.
        sendChannelClientList(server, id, wanted.id(), announced_clients(server, *channel));

        notice.add("cid", wanted.id());
        if (int seconds = 0; channel->getEmptySinceParam(now, seconds)) notice.add("es", seconds);
        notice.nextParameterSet();
    }
    if (notice.isOnlyCommandTag()) return false;
    server.notify.client(id, notice);
    return true;
}

} // namespace

Error subscribeChannels(Server_Context& server, ClientID id, std::span<const ChannelID> channels) {
    const auto invoker = Invoker::find(server, id);
    if (!invoker) return Error::invalid_client_id;

    Error last_refusal;
    // References are kept instead of plain pointers, since the host may delete a channel while it
    // is asked about a later one.
    std::vector<Channel_Ref> allowed;
    for (const ChannelID channelID : channels) {
        const Channel_Ref channel(*server.tree, channelID);
        if (auto refusal =
                channel ? invoker->ask(&Server_Permissions::channelSubscribe, channelID) : Error::invalid_channel_id) {
            last_refusal = refusal;
        } else {
            allowed.push_back(channel);
        }
    }
    // Fetched after the last question, because the host may have removed the client in the
    // meantime.
    Client* client = invoker->client();
    if (!client) return Error::invalid_client_id;
    // Allowed channels that were already subscribed do not count as success: with 3 already seen
    // and 99 missing, the answer is invalid_channel_id.
    return subscribe(server, *client, allowed) ? Error::ok : last_refusal;
}

Error subscribeAllChannels(Server_Context& server, ClientID client) {
    return subscribeChannels(server, client, server.channel_ids());
}

Error unsubscribeChannels(Server_Context& server, ClientID id, std::span<const ChannelID> channels) {
    const Client* client = server.tree->getClient(id);
    if (!client) return Error::invalid_client_id;
    const auto exists = [&](ChannelID channel) { return server.tree->getChannel(channel) != nullptr; };
    if (!std::ranges::all_of(channels, exists)) return Error::invalid_channel_id;

    ParameterBuilder notice("notifychannelunsubscribed");
    for (const ChannelID channel : channels) {
        // A duplicate is skipped here too, since its first pass has ended the subscription.
        if (channel == client->getClientChannelID() || !client->isChannelSubscribed(channel)) continue;
        server.tree->getChannel(channel)->clientUnSubscribe(id);
        notice.add("cid", channel).nextParameterSet();
    }
    if (!notice.isOnlyCommandTag()) server.notify.client(id, notice);
    return Error::ok;
}

} // namespace com::zentravox::server
