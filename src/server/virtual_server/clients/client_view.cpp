#include "server/virtual_server/clients/client_view.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

constexpr std::size_t channels_per_command = 4;

/// @param now  Unless 0, empty channels tell since when they are.
void send_channels(Server_Context& server, ClientID client, std::span<const ChannelID> channels, std::uint64_t now) {
    ParameterBuilder list("channellist");
    for (const ChannelID id : channels)
        list.insertPlainString(server.tree->getChannelString(id, now)).nextParameterSet();
    server.notify.client(client, list);
}

} // namespace

ParameterBuilder View_Change::command(std::string_view name) const {
    return ParameterBuilder(name).add("cfid", from).add("ctid", to).add("reasonid", reason).insertPlainString(details);
}

ParameterBuilder buildClientEnterView(const View_Change& change, std::string_view clients) {
    return change.command("notifycliententerview").insertPlainString(clients);
}

std::string announced_clients(const Server_Context& server, const Channel& channel) {
    ParameterBuilder clients;
    for (const auto& [id, client] : channel.clients()) {
        if (server.sessions.at(id).announced)
            clients.insertPlainString(client->getChannelClientString()).nextParameterSet();
    }
    return clients.getResult();
}

void sendChannelClientList(Server_Context& server, ClientID client, ChannelID channel, std::string_view occupants) {
    if (occupants.empty()) return;
    server.notify.client(client, buildClientEnterView({.to = channel, .reason = REASON_SUBSCRIPTION}, occupants));
}

void sendChannelList(Server_Context& server, const Client& client) {
    const ClientID id = client.getClientID();
    const Channel& home = *client.getClientChannel();

    std::vector<ChannelID> path;
    server.tree->getChannelPathList(home.getChannelID(), path);
    std::ranges::reverse(path);
    send_channels(server, id, path, server.now());
    sendChannelClientList(server, id, home.getChannelID(), announced_clients(server, home));

    std::vector<ChannelID> others;
    server.tree->getSortedChannelList(others);
    std::erase_if(others,
                  [sent = std::set(path.begin(), path.end())](ChannelID channel) { return sent.contains(channel); });
    for (std::span<const ChannelID> rest = others; !rest.empty();) {
        const std::size_t count = std::min(rest.size(), channels_per_command);
        send_channels(server, id, rest.first(count), 0);
        rest = rest.subspan(count);
    }
    server.notify.client(id, ParameterBuilder("channellistfinished"));
}

Error sendChannelDescription(Server_Context& server, ClientID client, ChannelID channelID) {
    if (auto error = ask_permission(server, client, &Server_Permissions::clientCanGetChannelDescription)) return error;
    const Channel* channel = server.tree->getChannel(channelID);
    if (!channel) return Error::invalid_channel_id;

    server.notify.sendLowPacketToClient(client, ParameterBuilder("notifychanneledited")
                                                    .add("cid", channelID)
                                                    .insertPlainString(channel->buildString(vf_on_request, false))
                                                    .add("reasonid", REASON_CHANNELUPDATE));
    return Error::ok;
}

Error sendClientVariables(Server_Context& server, ClientID requesterID, ClientID targetID) {
    const Client* requester = server.tree->getClient(requesterID);
    Client* target = server.tree->getClient(targetID);
    if (!requester || !target || !requester->isChannelSubscribed(target->getClientChannelID()))
        return Error::invalid_client_id;

    refreshClientIdleTime(*target);
    server.notify.client(requesterID, ParameterBuilder("notifyclientupdated")
                                          .add("clid", targetID)
                                          .insertPlainString(target->buildString(vf_extended, false)));
    return Error::ok;
}

std::uint64_t refreshClientIdleTime(Client& client) {
    const std::uint64_t idle_time = client.getClientIdleTime();
    client.setVariableAsUInt64(CLIENT_IDLE_TIME, idle_time);
    return idle_time;
}

} // namespace com::zentravox::server
