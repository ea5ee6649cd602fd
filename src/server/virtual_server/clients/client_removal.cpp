/*
 * Takes clients off the server, whether they are kicked, leave, lose the connection or are
 * dismissed at shutdown, and also handles kicks from a channel. Every departure from the server
 * goes through removeClient, guided by a Departure that says why and who is told. It logs the
 * departure, tells the host, then the clients, and last erases the client and tidies its channel.
 * A channel kick removes nobody and is passed on as a move to the default channel.
 */
#include "server/virtual_server/clients/client_removal.hpp"

#include <array>
#include <utility>

#include "common/commands/parameter_strings.hpp"
#include "common/text/string_helper.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/clients/client_move.hpp"
#include "server/virtual_server/clients/connection_info.hpp"
#include "server/virtual_server/clients/hearing.hpp"
#include "server/virtual_server/core/invoker.hpp"
#include "server/virtual_server/core/log_texts.hpp"

namespace com::zentravox::server {
namespace {

/// Why a client leaves the server, and who is told.
struct Departure {
    ReasonID reason = REASON_NONE;
    std::string message{};
    std::string invoker{};
    bool tell_others = true;
    bool tell_client = true;

    std::string parameters() const { return ParameterBuilder(invoker).add("reasonmsg", message).getResult(); }
};

/// A reason goes into the log, where a line break would forge a record.
std::string clean_reason(std::string text) {
    // If the filter reports an error, the whole reason is dropped and the action goes on with an
    // empty one.
    if (StringHelper::filterOutEvilCharacters(text, true, true, false)) text.clear();
    return text;
}

std::string shorten_reason(const std::string& text) {
    constexpr std::size_t longest_reason = 80;
    return StringHelper::getFirstNCharacters(text, longest_reason);
}

void log_departure(const Server_Context& server, const Client& client, const Departure& departure) {
    const bool is_normal = client.isNormalClient();
    // Normal and query clients have separate log switches.
    if (!server.properties.getVariableAsBool(is_normal ? VIRTUALSERVER_LOG_CLIENT : VIRTUALSERVER_LOG_QUERY)) return;
    // The parameters are in escaped form, so they are unescaped for the log and then quoted as one
    // text.
    server.logger.info(is_normal ? "client disconnected " : "query client disconnected ", clientLogText(&client),
                       " reason ", StringHelper::quotestring(ParameterStrings::unEscapeString(departure.parameters())));
}

void announceClientLeft(Server_Context& server, const Client& client, const Departure& departure) {
    const ClientID id = client.getClientID();
    ParameterBuilder notice("notifyclientleftview");
    notice.add("cfid", client.getClientChannelID()).add("ctid", 0);
    // Without a reason the message and the invoker are left out as well.
    if (departure.reason != REASON_NONE)
        notice.add("reasonid", departure.reason).insertPlainString(departure.parameters());
    notice.add("clid", id);

    if (departure.tell_others) {
        release_muters(server, client);
        // The leaving client is excluded here, because it gets its own copy below, which depends
        // on a separate flag.
        server.notify.subscribers(*client.getClientChannel(), notice, [id](ClientID viewer) { return viewer != id; });
    }
    if (departure.tell_client) server.notify.client_finally(id, notice);
}

/// Takes the client out of everything that refers to it, and answers the channel that it was in.
ChannelID erase_client(Server_Context& server, const Client& client) {
    // The IDs and the mute list are copied first, since the client must not be touched once the
    // tree has dropped it.
    const ClientID id = client.getClientID();
    const ChannelID channel = client.getClientChannelID();
    std::vector<ClientID> muted;
    client.getClientMuteList(muted);
    server.routes.markVoiceRoutesDirty(muted);
    server.routes.markVoiceRouteDirty(id);
    server.routes.markChannelVoiceRouteDirty(channel);
    removePendingRequests(server, id);

    // An ID that anybody has learnt stays out of use for a while; a refused stranger must not use them all up.
    if (server.sessions.extract(id).mapped().known_to_host) {
        server.tree->delClient(id);
    } else {
        server.tree->discard_client(id);
    }
    server.updateOnlineCounters();
    return channel;
}

Error removeClient(Server_Context& server, ClientID id, const Departure& departure) {
    const auto found = server.sessions.find(id);
    // A client already on its way out counts as unknown. A host that tries to remove it again from
    // within a callback gets this error, and the removal under way continues.
    if (found == server.sessions.end() || found->second.leaving) return Error::invalid_client_id;

    // From here on the host can move the client, but not remove it: these references hold across its callbacks.
    Client_Session& session = found->second;
    const Client& client = *server.tree->getClient(id);
    // Copied because it is needed after erase_client has destroyed the session.
    const bool announced = session.announced;
    // Set before the first callback, which is the report of a pending move just below. That report
    // comes first so that the host hears of the move before the disconnection.
    session.leaving = true;
    report_move(server, id);

    if (announced) log_departure(server, client, departure);
    if (session.known_to_host) {
        server.services.events.onClientDisconnected(server.properties, client, *client.getClientChannel(),
                                                    departure.reason, departure.message);
    }
    // The client must still be in the tree, as the notice names its channel and goes to that
    // channel's subscribers.
    if (announced) announceClientLeft(server, client, departure);
    const ChannelID channel = erase_client(server, client);
    // A stranger who was refused has never been in the channel, and must not be able to end it.
    if (announced && server.online) deleteEmptyTemporaryChannels(server, channel);
    return Error::ok;
}

template <class Kick>
Error kick_each(const Kick_Request& request, Kick kick) {
    // Unlike a move of several clients, kicks take effect one by one. If 9 is refused in the list
    // 4, 9, 12, then 4 stays kicked and 12 is not tried. With continue_on_error 12 is kicked too,
    // and the answer is ok despite the refusal.
    for (const ClientID client : request.clients) {
        const Error error = kick(client);
        if (error && !request.continue_on_error) return error;
    }
    return Error::ok;
}

} // namespace

Error kickClientsFromChannel(Server_Context& server, ClientID invokerID, const Kick_Request& request) {
    const auto invoker = Invoker::find(server, invokerID);
    if (!invoker) return Error::invalid_client_id;
    const std::string reason = clean_reason(request.reason);

    return kick_each(request, [&](ClientID id) {
        // Looked up anew for each client, since the callbacks of an earlier kick may have removed
        // it.
        const std::array<const Client*, 1> victim{server.tree->getClient(id)};
        if (!victim[0]) return Error::invalid_client_id;
        if (auto error = invoker->ask(&Server_Permissions::clientKickFromChannel, victim, reason)) return error;
        // The host has judged the full reason, while the clients get the shortened one. The client
        // is passed by ID, because it may have gone while the host was asked.
        return kick_to_default_channel(server, *invoker, id, shorten_reason(reason));
    });
}

Error kickClientFromServer(Server_Context& server, ClientID invokerID, const Kick_Request& request) {
    const auto invoker = Invoker::find(server, invokerID);
    if (!invoker) return Error::invalid_client_id;
    const std::string reason = clean_reason(request.reason);
    // Built once, so all victims get the same text. A reason of 200 characters stays whole if the
    // server itself kicks, and is cut to 80 for any other invoker.
    const Departure departure{REASON_KICK_SERVER, invoker->is_server() ? reason : shorten_reason(reason),
                              invoker->parameters()};

    return kick_each(request, [&](ClientID id) {
        const std::array<const Client*, 1> victim{server.tree->getClient(id)};
        if (!victim[0]) return Error::invalid_client_id;
        // Query clients cannot be kicked from the server this way, though the channel kick has no
        // such test.
        if (!victim[0]->isNormalClient()) return Error::invalid_client_type;
        if (auto error = invoker->ask(&Server_Permissions::clientKickFromServer, victim, reason)) return error;
        return removeClient(server, id, departure);
    });
}

Error clientDisconnect(Server_Context& server, ClientID client, const std::optional<std::string>& message) {
    // A missing message means a departure without any reason; an empty one still counts as a
    // regular disconnection.
    if (!message) return removeClient(server, client, {});
    return removeClient(server, client, {REASON_CLIENT_DISCONNECTED, shorten_reason(clean_reason(*message))});
}

void clientConnectionLost(Server_Context& server, ClientID client, bool immediate) {
    // The result is ignored: if the client is already gone or leaving, there is nothing more to
    // do. With an immediate loss the client itself is sent no notice.
    removeClient(server, client,
                 {.reason = REASON_LOST_CONNECTION, .message = "connection lost", .tell_client = !immediate});
}

void abandon_login(Server_Context& server, ClientID client) {
    // Other clients hear of this only if the client had been announced, and the host only if it
    // knew of it.
    removeClient(server, client, {.reason = REASON_LOST_CONNECTION});
}

void dismiss_all_clients(Server_Context& server, std::string_view reason) {
    // Each client is told of its own departure and not of the others', which spares a notice for
    // every pair of clients.
    const Departure departure{
        .reason = REASON_CLIENT_DISCONNECT_SERVER_SHUTDOWN, .message = std::string(reason), .tell_others = false};
    // A callback may already have removed a later client in the list; its ID then gives an error
    // that is ignored.
    for (const ClientID client : server.client_ids()) removeClient(server, client, departure);
}

} // namespace com::zentravox::server
