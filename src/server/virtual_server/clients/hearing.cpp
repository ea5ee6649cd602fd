#include "server/virtual_server/clients/hearing.hpp"

#include <vector>

#include "common/net/transmission_receive_base.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

ParameterBuilder muted_client_is_gone(ClientID muted) {
    return ParameterBuilder("notifymutedclientdisconnected").add("clid", muted);
}

} // namespace

Error clientMute(Server_Context& server, ClientID client, std::span<const ClientID> targets) {
    std::vector<ClientID> gone;
    if (auto error = server.tree->muteClient(client, targets, gone)) return error;
    server.routes.markVoiceRoutesDirty(targets);
    for (const ClientID target : gone) server.notify.client(client, muted_client_is_gone(target));
    return Error::ok;
}

Error clientUnmute(Server_Context& server, ClientID client, std::span<const ClientID> targets) {
    server.routes.markVoiceRoutesDirty(targets);
    return server.tree->unmuteClient(client, targets);
}

Error sendWhisperList(Server_Context& server, ClientID invoker, ClientID whisperer, std::span<const ChannelID> channels,
                      std::span<const ClientID> clients) {
    if (invoker != by_server && !server.tree->getClient(invoker)) return Error::invalid_client_id;

    ParameterBuilder list("setwhisperlist");
    list.add("cidc", channels.size()).add("clidc", clients.size());
    for (const ChannelID channel : channels) {
        if (!server.tree->getChannel(channel)) return Error::invalid_channel_id;
        list.add("id", channel).nextParameterSet();
    }
    for (const ClientID client : clients) {
        if (!server.tree->getClient(client)) return Error::invalid_client_id;
        list.add("id", client).nextParameterSet();
    }
    if (!server.tree->getClient(whisperer)) return Error::invalid_client_id;
    server.notify.client(whisperer, list);
    return Error::ok;
}

void release_muters(Server_Context& server, const Client& leaving) {
    std::vector<ClientID> muters;
    leaving.getClientMutedByList(muters);
    const auto notice = muted_client_is_gone(leaving.getClientID());
    for (const ClientID muter : muters) server.notify.client(muter, notice);
}

void processSenderReport(Server_Context& server, ClientID id) {
    const Client* client = server.tree->getClient(id);
    TransmissionReceiveBase* const transmission = client ? client->getTransmissionReceiveBase() : nullptr;
    if (!transmission) return;

    std::vector<Stream_Alias> talkers;
    for (const auto& [other, record] : client->getClientChannel()->clients()) {
        if (other == id) continue;
        const auto [timestamp, packets, bytes] = server.sessions.at(other).timeline->totals();
        talkers.push_back({other, timestamp, packets, bytes});
    }
    transmission->sendStreamAliases(id, talkers);
}

} // namespace com::zentravox::server
