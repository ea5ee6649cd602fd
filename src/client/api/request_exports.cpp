/*
 * C entry points that ask the server for something by sending it a command. Most hand a small
 * lambda to request(), which finds the handler, lets the lambda build the command and sends it
 * along with the host's return code. Requests that need the handler while building, for its own
 * client ID, a password or a permission check, call with_handler themselves. Kicks and mutes are
 * left to Handler methods. Host arrays are turned into lists by list_from_host, and add_sets
 * writes such a list as one parameter set per ID.
 */
#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "client/api/frame.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;

namespace {

using Command = ParameterBuilder;
// Given to request() as its template argument, this sends by sendCommandLowPacket in place of the
// default sendCommandPacket. send_whisper_list calls that method directly, as it already has the
// handler.
constexpr auto low_priority = &Handler::sendCommandLowPacket;

/// Sends the command that `build` returns.
template <auto path = &Handler::sendCommandPacket>
unsigned request(uint64_t handlerID, Arguments arguments, const char* returnCode, auto build) noexcept {
    // `build` runs inside the callback and not before it, so a lambda may read the pointers named
    // in `arguments` without testing them again. It returns a whole command, which is sent at
    // once, so capturing the host's arguments by reference is fine.
    return with_handler(handlerID, arguments, [&](Handler& handler) { return (handler.*path)(build(), returnCode); });
}

/// A command without parameters.
unsigned request(uint64_t handlerID, std::string_view name, const char* returnCode) noexcept {
    // Three arguments select this overload and four the template above, which it calls with
    // nothing to check.
    return request(handlerID, {}, returnCode, [&] { return Command(name); });
}

/// Writes one parameter set for each ID.
void add_sets(Command& command, std::string_view name, const auto& ids) {
    // Moves to the next set after each ID, the last one included, so a second call starts in a set
    // of its own. What was added before the loop shares the first set: with "cid" 9 written first,
    // client IDs 3 and 4 give one set of cid 9 and clid 3, then one of clid 4. An empty list
    // writes nothing.
    for (const auto id : ids) command.add(name, id).nextParameterSet();
}

unsigned request_for_channels(uint64_t handlerID, std::string_view name, const uint64_t* channelIDArray,
                              const char* returnCode) {
    // The array is required because list_from_host reads it while the command is being built.
    return request(handlerID, required(channelIDArray), returnCode, [&] {
        Command command(name);
        add_sets(command, "cid", list_from_host(channelIDArray));
        return command;
    });
}

unsigned request_kick(uint64_t handlerID, const uint16_t* clientIDArray, ReasonID from, const char* reason,
                      const char* returnCode) {
    // `from` is what separates a kick from the channel and one from the server; the rest is the
    // same for both. The reason may be empty but not null.
    return with_handler(handlerID, required(clientIDArray, reason), [&](Handler& handler) {
        return handler.sendRequestKick(list_from_host(clientIDArray), reason, from, returnCode);
    });
}

unsigned request_mute(uint64_t handlerID, const uint16_t* clientIDArray, bool mute, const char* returnCode) {
    // One path for both directions: `mute` is true for muting and false for lifting it, and the
    // handler does the rest.
    return with_handler(handlerID, required(clientIDArray), [&](Handler& handler) {
        return handler.set_clients_mute(mute, list_from_host(clientIDArray), returnCode);
    });
}

unsigned send_text(uint64_t handlerID, TextTarget mode, const char* message, ClientID receiver,
                   const char* returnCode) {
    // An empty text is refused here with a size error before a handler is looked up. A null passes
    // this line, since the pointer is tested before it is read, and is then caught by
    // `required(message)`.
    if (message && !*message) return ERROR_invalid_parameter_size;
    return request(handlerID, required(message), returnCode, [&] {
        Command command("sendtextmessage");
        command.add("targetmode", mode).add("msg", message);
        // Only a private message names its receiver. The channel and server variants pass 0, which
        // is never written to the command.
        if (mode == TEXT_TARGET_CLIENT) command.add("target", receiver);
        return command;
    });
}

Error send_whisper_list(Handler& handler, ClientID whisperer, std::span<const ChannelID> channels,
                        std::span<const ClientID> clients, const char* returnCode) {
    constexpr std::size_t most_targets = 255;
    // The limit holds for each list by itself: 255 channels together with 255 clients pass, while
    // 256 of either are refused and nothing is sent.
    if (channels.size() > most_targets || clients.size() > most_targets) return Error::invalid_parameter_size;
    Command command("setwhisperlist");
    // Channels and clients are both written under the name "id" below, so the two counts are what
    // tells them apart. Channels 5 and 6 with client 9 give cidc 2, clidc 1 and the IDs 5, 6, 9.
    // The channels must therefore stay in front of the clients, and the counts must match the
    // lists.
    command.add("clid", whisperer).add("cidc", channels.size()).add("clidc", clients.size());
    add_sets(command, "id", channels);
    add_sets(command, "id", clients);
    return handler.sendCommandLowPacket(command, returnCode);
}

} // namespace

unsigned zvxclient_requestClientMove(uint64_t handlerID, const uint16_t* clientIDArray, uint64_t newChannelID,
                                     const char* password, const char* returnCode) {
    // The password is required even for a channel without one; an empty string will do.
    return with_handler(handlerID, required(clientIDArray, password), [&](Handler& handler) {
        Command command("clientmove");
        // The password is encrypted by the handler, which is why this cannot be built through
        // request(). Channel and password are added before the client IDs, so they stand in the
        // first parameter set.
        command.add("cid", newChannelID).add("cpw", handler.encryptClientPassword(password));
        auto clients = list_from_host(clientIDArray);
        // The host's own client is sent as 0 and not by its ID: if that is 12, the list 12, 30
        // goes out as 0, 30. The list is changed in place, so it is not const.
        std::ranges::replace(clients, handler.getClientID(), ClientID{0});
        add_sets(command, "clid", clients);
        return handler.sendCommandPacket(command, returnCode);
    });
}

unsigned zvxclient_requestClientVariables(uint64_t handlerID, uint16_t clientID, const char* returnCode) {
    return with_handler(handlerID, {}, [&](Handler& handler) {
        // The handler may refuse the request. Its error then goes straight back to the host and no
        // command is sent.
        if (auto error = handler.mayRequestClientVariables(clientID)) return error;
        return handler.sendCommandPacket(Command("clientgetvariables").add("clid", clientID), returnCode);
    });
}

unsigned zvxclient_requestClientKickFromChannel(uint64_t handlerID, const uint16_t* clientIDArray, const char* reason,
                                                const char* returnCode) {
    return request_kick(handlerID, clientIDArray, REASON_KICK_CHANNEL, reason, returnCode);
}

unsigned zvxclient_requestClientKickFromServer(uint64_t handlerID, const uint16_t* clientIDArray, const char* reason,
                                               const char* returnCode) {
    return request_kick(handlerID, clientIDArray, REASON_KICK_SERVER, reason, returnCode);
}

unsigned zvxclient_requestMuteClients(uint64_t handlerID, const uint16_t* clientIDArray, const char* returnCode) {
    return request_mute(handlerID, clientIDArray, true, returnCode);
}

unsigned zvxclient_requestUnmuteClients(uint64_t handlerID, const uint16_t* clientIDArray, const char* returnCode) {
    return request_mute(handlerID, clientIDArray, false, returnCode);
}

unsigned zvxclient_requestClientSetWhisperList(uint64_t handlerID, uint16_t clientID, const uint64_t* channelIDArray,
                                               const uint16_t* clientIDArray, const char* returnCode) {
    // Neither array is required, because a null has a meaning of its own here.
    return with_handler(handlerID, {}, [&](Handler& handler) {
        const auto channels = list_from_host(channelIDArray);
        const auto clients = list_from_host(clientIDArray);
        // Both 0 and the own ID stand for the host's own client. Its list is set through the
        // handler, and `returnCode` is not used on this path.
        if (clientID == 0 || clientID == handler.getClientID()) {
            // The last argument is true only if both arrays are null. Arrays that are present but
            // hold no IDs give false, so the handler can tell "no list given" from "an empty
            // list".
            return handler.setWhisperList(channels, clients, !channelIDArray && !clientIDArray);
        }
        // For another client the list is sent as a command, within the size limit of
        // send_whisper_list.
        return send_whisper_list(handler, clientID, channels, clients, returnCode);
    });
}

unsigned zvxclient_requestClientIDs(uint64_t handlerID, const char* uniqueIdentifier, const char* returnCode) {
    return request(handlerID, required(uniqueIdentifier), returnCode,
                   [&] { return Command("clientgetids").add("cluid", uniqueIdentifier); });
}

unsigned zvxclient_requestClientDBIDfromUID(uint64_t handlerID, const char* uniqueIdentifier, const char* returnCode) {
    return request(handlerID, required(uniqueIdentifier), returnCode,
                   [&] { return Command("clientgetdbidfromuid").add("cluid", uniqueIdentifier); });
}

unsigned zvxclient_requestConnectionInfo(uint64_t handlerID, uint16_t clientID, const char* returnCode) {
    // The handler has its own method for this request, so no command is built here.
    return perform<&Handler::requestConnectionInfo>(handlerID, {}, clientID, returnCode);
}

unsigned zvxclient_requestChannelDelete(uint64_t handlerID, uint64_t channelID, int force, const char* returnCode) {
    return request(handlerID, {}, returnCode, [&] {
        Command command("channeldelete");
        command.add("cid", channelID);
        // Written only if the host asks for it; otherwise the parameter is left out and not sent
        // as false.
        if (force) command.add("force", true);
        return command;
    });
}

unsigned zvxclient_requestChannelMove(uint64_t handlerID, uint64_t channelID, uint64_t newParentChannelID,
                                      uint64_t newOrder, const char* returnCode) {
    return request(handlerID, {}, returnCode, [&] {
        // The numbers go out as they came, without a look at whether the channels exist.
        return Command("channelmove").add("cid", channelID).add("cpid", newParentChannelID).add("order", newOrder);
    });
}

unsigned zvxclient_requestChannelDescription(uint64_t handlerID, uint64_t channelID, const char* returnCode) {
    return request(handlerID, {}, returnCode, [&] { return Command("channelgetdescription").add("cid", channelID); });
}

unsigned zvxclient_requestChannelSubscribe(uint64_t handlerID, const uint64_t* channelIDArray, const char* returnCode) {
    return request_for_channels(handlerID, "channelsubscribe", channelIDArray, returnCode);
}

unsigned zvxclient_requestChannelUnsubscribe(uint64_t handlerID, const uint64_t* channelIDArray,
                                             const char* returnCode) {
    return request_for_channels(handlerID, "channelunsubscribe", channelIDArray, returnCode);
}

unsigned zvxclient_requestChannelSubscribeAll(uint64_t handlerID, const char* returnCode) {
    return request(handlerID, "channelsubscribeall", returnCode);
}

unsigned zvxclient_requestChannelUnsubscribeAll(uint64_t handlerID, const char* returnCode) {
    return request(handlerID, "channelunsubscribeall", returnCode);
}

unsigned zvxclient_requestSendPrivateTextMsg(uint64_t handlerID, const char* message, uint16_t targetClientID,
                                             const char* returnCode) {
    return send_text(handlerID, TEXT_TARGET_CLIENT, message, targetClientID, returnCode);
}

unsigned zvxclient_requestSendChannelTextMsg(uint64_t handlerID, const char* message, uint64_t,
                                             const char* returnCode) {
    // The channel ID of the signature has no name because it is not used: the command carries the
    // target mode and the text but no channel.
    return send_text(handlerID, TEXT_TARGET_CHANNEL, message, 0, returnCode);
}

unsigned zvxclient_requestSendServerTextMsg(uint64_t handlerID, const char* message, const char* returnCode) {
    return send_text(handlerID, TEXT_TARGET_SERVER, message, 0, returnCode);
}

unsigned zvxclient_requestChat(uint64_t handlerID, const char* type, uint16_t clientID, const char* returnCode) {
    // Only the exact text "private" is let through, and this is settled before a handler is looked
    // up. Since a null does not match either, `type` can be added to the command below without
    // being listed as required.
    if (text_or(type) != "private") return ERROR_invalid_parameter;
    return request(handlerID, {}, returnCode,
                   [&] { return Command("requestchat").add("type", type).add("clid", clientID); });
}

unsigned zvxclient_requestClientPoke(uint64_t handlerID, uint16_t clientID, const char* message,
                                     const char* returnCode) {
    // Pokes take the low packet path, as do the chat notices and the log request below.
    return request<low_priority>(handlerID, required(message), returnCode,
                                 [&] { return Command("clientpoke").add("clid", clientID).add("msg", message); });
}

unsigned zvxclient_clientChatClosed(uint64_t handlerID, const char* uniqueIdentifier, uint16_t clientID,
                                    const char* returnCode) {
    return request<low_priority>(handlerID, required(uniqueIdentifier), returnCode, [&] {
        return Command("clientchatclosed").add("clid", clientID).add("cluid", uniqueIdentifier);
    });
}

unsigned zvxclient_clientChatComposing(uint64_t handlerID, uint16_t clientID, const char* returnCode) {
    return request<low_priority>(handlerID, {}, returnCode,
                                 [&] { return Command("clientchatcomposing").add("clid", clientID); });
}

unsigned zvxclient_requestServerVariables(uint64_t handlerID, const char* returnCode) {
    return request(handlerID, "servergetvariables", returnCode);
}

unsigned zvxclient_requestServerConnectionInfo(uint64_t handlerID, const char* returnCode) {
    return request(handlerID, "serverrequestconnectioninfo", returnCode);
}

unsigned zvxclient_requestServerLog(uint64_t handlerID, int lines, uint64_t beginPosition, int reverse, int instance,
                                    const char* returnCode) {
    // The four numbers are sent as given. `reverse` is not reduced to 0 or 1, so a host's 2 goes
    // out as 2.
    return request<low_priority>(handlerID, {}, returnCode, [&] {
        return Command("logview")
            .add("lines", lines)
            .add("begin_pos", beginPosition)
            .add("reverse", reverse)
            .add("instance", instance);
    });
}

unsigned zvxclient_requestServerTemporaryPasswordAdd(uint64_t handlerID, const char* password, const char* description,
                                                     uint64_t duration, uint64_t targetChannelID,
                                                     const char* targetChannelPassword, const char* returnCode) {
    // The three texts must not be null, the channel password included, even if the target channel
    // has none. An empty string passes.
    return request(handlerID, required(password, description, targetChannelPassword), returnCode, [&] {
        return Command("servertemppasswordadd")
            .add("pw", password)
            .add("desc", description)
            .add("duration", duration)
            .add("tcid", targetChannelID)
            .add("tcpw", targetChannelPassword);
    });
}

unsigned zvxclient_requestServerTemporaryPasswordDel(uint64_t handlerID, const char* password, const char* returnCode) {
    return request(handlerID, required(password), returnCode,
                   [&] { return Command("servertemppassworddel").add("pw", password); });
}

unsigned zvxclient_requestServerTemporaryPasswordList(uint64_t handlerID, const char* returnCode) {
    return request(handlerID, "servertemppasswordlist", returnCode);
}
