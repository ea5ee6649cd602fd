#include <algorithm>
#include <optional>

#include <zentravox/types.h>

#include "server/virtual_server/clients/client_move.hpp"
#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/clients/client_update.hpp"
#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/clients/hearing.hpp"
#include "server/virtual_server/clients/text_messages.hpp"
#include "server/virtual_server/commands/handlers.hpp"

namespace com::zentravox::server::handle {
namespace {

constexpr std::string_view continue_on_error = "-continueonerror";
constexpr std::size_t longest_whisper_list = 255;

Error read_mute_targets(const Command& command, std::vector<ClientID>& targets) {
    const Error error = command.get_from_each_set("clid", targets);
    std::erase(targets, 0);
    return error;
}

/// Reads the `id` of as many of the next sets as `ids` has room for.
template <class Id>
Error read_ids(MultiParameterParser& sets, std::vector<Id>& ids) {
    for (Id& id : ids) {
        const ParameterParser* set = sets.getNext();
        if (auto error = set ? set->get("id", id) : Error::invalid_parameter) return error;
    }
    return Error::ok;
}

} // namespace

Error clientmove(Server_Context& server, const Command& command) {
    ChannelID target = 0;
    std::vector<ClientID> clients;
    if (auto error = command.get("cid", target)) return error;
    if (auto error = command.get_from_each_set("clid", clients)) return error;

    // A client writes its own ID as 0.
    std::ranges::replace(clients, 0, command.sender);
    if (clients == std::vector{command.sender}) clients.clear();
    return clientMove(server, command.sender,
                      {clients, target, command.getParamValue("cpw"), command.existsParam(continue_on_error)});
}

Error clientmute(Server_Context& server, const Command& command) {
    std::vector<ClientID> targets;
    if (auto error = read_mute_targets(command, targets)) return error;
    return clientMute(server, command.sender, targets);
}

Error clientunmute(Server_Context& server, const Command& command) {
    std::vector<ClientID> targets;
    if (auto error = read_mute_targets(command, targets)) return error;
    return clientUnmute(server, command.sender, targets);
}

Error clientdisconnect(Server_Context& server, const Command& command) {
    if (!command.existsParam("reasonid")) return clientDisconnect(server, command.sender, std::nullopt);
    return clientDisconnect(server, command.sender, command.getParamValue("reasonmsg"));
}

Error clientupdate(Server_Context& server, const Command& command) {
    return clientUpdateLocked(server, command.sender, command, Update_Rights::client);
}

Error clientkick(Server_Context& server, const Command& command) {
    unsigned reason = 0;
    std::vector<ClientID> clients;
    if (auto error = command.get("reasonid", reason)) return error;
    if (auto error = command.get_from_each_set("clid", clients)) return error;

    const Kick_Request request{clients, command.getParamValue("reasonmsg"), command.existsParam(continue_on_error)};
    switch (reason) {
        case REASON_KICK_CHANNEL: return kickClientsFromChannel(server, command.sender, request);
        case REASON_KICK_SERVER: return kickClientFromServer(server, command.sender, request);
        default: return Error::invalid_parameter;
    }
}

Error clientgetvariables(Server_Context& server, const Command& command) {
    ClientID target = 0;
    if (auto error = command.get("clid", target)) return error;
    return sendClientVariables(server, command.sender, target);
}

Error sendtextmessage(Server_Context& server, const Command& command) {
    unsigned mode = 0;
    std::string text;
    ClientID target = 0;
    if (auto error = command.get("targetmode", mode)) return error;
    if (auto error = command.get("msg", text)) return error;
    if (auto error = mode == TEXT_TARGET_CLIENT ? command.get("target", target) : Error::ok) return error;
    return sendTextMessage(server, command.sender, text, mode, target);
}

Error setwhisperlist(Server_Context& server, const Command& command) {
    ClientID whisperer = 0;
    std::uint16_t channel_count = 0;
    std::uint16_t client_count = 0;
    if (auto error = command.get("clid", whisperer)) return error;
    if (auto error = command.get("cidc", channel_count)) return error;
    if (auto error = command.get("clidc", client_count)) return error;
    if (std::max(channel_count, client_count) > longest_whisper_list) return Error::invalid_parameter;

    MultiParameterParser sets(command);
    std::vector<ChannelID> channels(channel_count);
    std::vector<ClientID> clients(client_count);
    if (auto error = read_ids(sets, channels)) return error;
    if (auto error = read_ids(sets, clients)) return error;
    return sendWhisperList(server, command.sender, whisperer, channels, clients);
}

} // namespace com::zentravox::server::handle
