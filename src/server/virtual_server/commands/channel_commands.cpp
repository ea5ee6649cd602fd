#include "server/virtual_server/channels/channel_create.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/channels/channel_edit.hpp"
#include "server/virtual_server/channels/channel_move.hpp"
#include "server/virtual_server/channels/subscriptions.hpp"
#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/commands/handlers.hpp"

namespace com::zentravox::server::handle {

Error channelcreate(Server_Context& server, const Command& command) {
    ChannelID parent = 0;
    ChannelID created = 0;
    if (auto error = command.get_if_given("cpid", parent)) return error;
    return createChannel(server, command.sender, {command, Password_Form::client, parent}, created);
}

Error channeledit(Server_Context& server, const Command& command) {
    ChannelID channel = 0;
    int split = 0;
    if (auto error = command.get("cid", channel)) return error;
    if (auto error = command.get_if_given("split", split)) return error;
    return editChannel(server, command.sender, channel, command, Password_Form::client,
                       split != 0 ? Edit_Extent::split : Edit_Extent::whole);
}

Error channelmove(Server_Context& server, const Command& command) {
    ChannelID channel = 0;
    ChannelID parent = 0;
    ChannelID order = 0;
    if (auto error = command.get("cid", channel)) return error;
    if (auto error = command.get("cpid", parent)) return error;
    if (auto error = command.get_if_given("order", order)) return error;
    return moveChannel(server, command.sender, channel, parent, order);
}

Error channeldelete(Server_Context& server, const Command& command) {
    ChannelID channel = 0;
    std::uint16_t force = 0;
    if (auto error = command.get("cid", channel)) return error;
    if (auto error = command.get_if_given("force", force)) return error;
    return deleteChannel(server, command.sender, channel, force != 0 ? Occupants::kick : Occupants::stay);
}

Error channelgetdescription(Server_Context& server, const Command& command) {
    ChannelID channel = 0;
    if (auto error = command.get("cid", channel)) return error;
    return sendChannelDescription(server, command.sender, channel);
}

Error channelsubscribe(Server_Context& server, const Command& command) {
    std::vector<ChannelID> channels;
    if (auto error = command.get_from_each_set("cid", channels)) return error;
    return subscribeChannels(server, command.sender, channels);
}

Error channelsubscribeall(Server_Context& server, const Command& command) {
    return subscribeAllChannels(server, command.sender);
}

Error channelunsubscribe(Server_Context& server, const Command& command) {
    std::vector<ChannelID> channels;
    if (auto error = command.get_from_each_set("cid", channels)) return error;
    return unsubscribeChannels(server, command.sender, channels);
}

Error channelunsubscribeall(Server_Context& server, const Command& command) {
    return unsubscribeChannels(server, command.sender, server.channel_ids());
}

} // namespace com::zentravox::server::handle
