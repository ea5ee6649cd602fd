#include "server/virtual_server/commands/command_table.hpp"

#include <algorithm>
#include <array>

#include "server/virtual_server/commands/handlers.hpp"

namespace com::zentravox::server {
namespace {

using enum Command_Group;

template <const Error& reply>
Error always(Server_Context&, const Command&) {
    return reply;
}

constexpr auto commands = std::to_array<Command_Entry>({
    {"setconnectioninfo", handle::setconnectioninfo, connection_info},
    {"clientmove", handle::clientmove, client_move},
    {"clientmute", handle::clientmute, client_mute},
    {"clientunmute", handle::clientunmute, client_mute},
    {"clientdisconnect", handle::clientdisconnect},
    {"clientupdate", handle::clientupdate},
    {"clientkick", handle::clientkick, client_kick},
    {"clientgetvariables", handle::clientgetvariables},
    {"getconnectioninfo", handle::getconnectioninfo, connection_info},
    {"connectioninfoautoupdate", handle::connectioninfoautoupdate},
    {"channelcreate", handle::channelcreate, channel_create},
    {"channeledit", handle::channeledit, channel_edit},
    {"channelmove", handle::channelmove, channel_move},
    {"channeldelete", handle::channeldelete, channel_delete},
    {"channelgetdescription", handle::channelgetdescription, channel_description},
    {"channelsubscribe", handle::channelsubscribe, channel_subscribe},
    {"channelsubscribeall", handle::channelsubscribeall, channel_subscribe},
    {"channelunsubscribe", handle::channelunsubscribe, channel_subscribe},
    {"channelunsubscribeall", handle::channelunsubscribeall, channel_subscribe},
    {"servergetvariables", handle::servergetvariables},
    {"serverrequestconnectioninfo", handle::serverrequestconnectioninfo, server_connection_info},
    {"sendtextmessage", handle::sendtextmessage, text_message},
    {"setwhisperlist", handle::setwhisperlist},

    {"ftinitupload", handle::ftinitupload, file_transfer},
    {"ftinitdownload", handle::ftinitdownload, file_transfer},
    {"ftgetfilelist", handle::ftgetfilelist, file_transfer},
    {"ftgetfileinfo", handle::ftgetfileinfo, file_transfer},
    {"ftstop", handle::ftstop, file_transfer},
    {"ftdeletefile", handle::ftdeletefile, file_transfer},
    {"ftcreatedir", handle::ftcreatedir, file_transfer},
    {"ftrenamefile", handle::ftrenamefile, file_transfer},
    {"ftlist", handle::ftlist, file_transfer},

    {"dummy_connectionlost", handle::dummy_connectionlost, none, Error::ok},
    {"dummy_connectfailed", always<Error::ok>, none, Error::ok},
    {"dummy_newip", always<Error::ok>, none, Error::ok},
    {"dummy_sender_report_received", handle::dummy_sender_report_received, none, Error::server_is_not_running},
});

} // namespace

const Command_Entry* find_command(std::string_view name) {
    const auto entry = std::ranges::find(commands, name, &Command_Entry::name);
    return entry != commands.end() ? &*entry : nullptr;
}

} // namespace com::zentravox::server
