/*
 * Moves clients between channels, for a request or for a kick, and tells the clients and the host
 * about it. A Client_Move first admits the clients, then moves them in the tree, sends the notices
 * grouped by source channel, reports each move to the host and finally deletes emptied temporary
 * channels. The host is told through an entry in the client's session, which report_move takes
 * out. Since the host can change the tree in its callbacks, channels and clients are looked up
 * again after them.
 */
#include "server/virtual_server/clients/client_move.hpp"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "common/properties/property_tables.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/passwords.hpp"

namespace com::zentravox::server {
namespace {

/// Why clients move, as the other clients and the host are told.
struct Cause {
    ReasonID reason = REASON_NONE;
    std::string parameters{};
    std::string text{};
};

/// The three ways to tell of those who come from one channel.
struct ClientMoveParameterBuilder {
    explicit ClientMoveParameterBuilder(const View_Change& change)
        : entered(change.command("notifycliententerview")),
          left(change.command("notifyclientleftview")),
          moved(change.command("notifyclientmoved")) {}

    // The same client goes into all three notices, as it is not yet known which viewer gets which.
    // Those who see it enter need its full description, the others know it by its ID.
    void add(const Client& client) {
        entered.insertPlainString(client.getChannelClientString()).nextParameterSet();
        left.add("clid", client.getClientID()).nextParameterSet();
        moved.add("clid", client.getClientID()).nextParameterSet();
    }

    ParameterBuilder entered;
    ParameterBuilder left;
    ParameterBuilder moved;
};

// Serves for a single run: the sources and notices gathered by the move are used by the later
// steps and not cleared.
class Client_Move {
public:
    Client_Move(Server_Context& server, const Invoker& invoker, ChannelID target, Cause cause)
        : m_server(server), m_invoker(invoker), m_target(*server.tree, target), m_cause(std::move(cause)) {}

    Error run(std::span<const ClientID> clients, const std::string& password, bool continue_on_error) {
        if (!m_target) return Error::invalid_channel_id;
        // A set, so a client named twice is moved and reported once. All are admitted before the
        // first one moves, which lets a refusal leave everybody in place.
        std::set<ClientID> admitted;
        for (const ClientID client : clients) {
            const Error refusal = admit(client, password);
            if (!refusal) admitted.insert(client);
            if (refusal && !continue_on_error) return refusal;
        }
        // Admission calls the host, which may have deleted the target.
        if (!m_target) return Error::invalid_channel_id;

        move(admitted, *m_target);
        announce(*m_target);
        // The host hears of the moves after all of them are made and announced. From here its
        // callbacks may change the tree, so the remaining steps work with IDs.
        for (const ClientID client : admitted) report_move(m_server, client);
        // Left to the end, because the notices above still need the source channels.
        for (const ChannelID source : m_sources) deleteEmptyTemporaryChannels(m_server, source);
        return Error::ok;
    }

private:
    Error admit(ClientID id, const std::string& password) const {
        // An earlier move that the host has not heard of is reported before it is asked about the
        // next one. The client is looked up afterwards, as that callback may remove it.
        report_move(m_server, id);
        const std::array<const Client*, 1> client{m_server.tree->getClient(id)};
        if (!client[0]) return Error::invalid_client_id;
        if (m_cause.reason != REASON_KICK_CHANNEL) {
            if (auto error = m_invoker.ask(&Server_Permissions::clientMove, client, m_target.id(), m_cause.text))
                return error;
        }
        // The password is checked on behalf of the invoker, not of the client being moved. The
        // server itself needs none.
        if (!m_invoker.is_server()) {
            if (auto error = checkChannelPassword(m_server, m_invoker.id(), m_target.id(), password)) return error;
        }
        return m_server.tree->moveClientCheck(id, m_target.id(), false);
    }

    void move(const std::set<ClientID>& clients, const Channel& target) {
        // Taken before anybody moves, so it describes those who were already there.
        const std::string occupants = announced_clients(m_server, target);
        for (const ClientID id : clients) {
            const Client* client = m_server.tree->getClient(id);
            if (!client) continue;
            // The source and the old subscription must be read before the move, which changes
            // where the client is and may change what it sees.
            const ChannelID source = client->getClientChannelID();
            const bool saw_target = target.clientIsSubscribed(id);
            // A client that the tree does not move at this point is left out of the notices and
            // the report, and the others go on.
            if (m_server.tree->moveClient(id, m_target.id())) continue;

            m_sources.insert(source);
            m_server.routes.markVoiceRouteDirty(id);
            m_server.routes.markChannelVoiceRouteDirty(source);
            Client_Session& session = m_server.sessions.at(id);
            // Stored even for a client that has not been announced: the other clients are not told
            // of its move, but the host is.
            session.unreported_move = {source, m_target.id(), m_cause.reason, m_cause.text};
            if (!session.announced) continue;

            if (!saw_target) sendChannelClientList(m_server, id, m_target.id(), occupants);
            const View_Change change{source, m_target.id(), m_cause.reason, m_cause.parameters};
            // The first client from a channel creates its notices and later ones join them. If 4
            // and 9 come from channel 2 and 6 from channel 3, there are two groups, the first with
            // two parameter sets.
            m_notifications.try_emplace(source, change).first->second.add(*client);
        }
    }

    void announce(const Channel& target) const {
        // The three filters exclude one another, so a viewer gets at most one notice for each
        // source channel.
        for (const auto& [id, tell] : m_notifications) {
            const Channel& source = *m_server.tree->getChannel(id);
            m_server.notify.subscribers(target, tell.entered,
                                        [&](ClientID viewer) { return !source.clientIsSubscribed(viewer); });
            m_server.notify.subscribers(target, tell.moved,
                                        [&](ClientID viewer) { return source.clientIsSubscribed(viewer); });
            m_server.notify.subscribers(source, tell.left,
                                        [&](ClientID viewer) { return !target.clientIsSubscribed(viewer); });
        }
    }

    Server_Context& m_server;
    const Invoker& m_invoker;
    const Channel_Ref m_target;
    const Cause m_cause;
    std::set<ChannelID> m_sources;
    std::map<ChannelID, ClientMoveParameterBuilder> m_notifications; ///< By source.
};

/// The host must hear of every move, even if it has deleted one of the channels while hearing of an earlier one.
const Channel& channel_or_stand_in(Server_Context& server, ChannelID id, std::optional<Channel>& stand_in) {
    if (const Channel* channel = server.tree->getChannel(id)) return *channel;
    // The substitute has the right ID but none of the lost channel's settings. It lives in the
    // caller's optional, so that the reference stays valid during the callback.
    return stand_in.emplace(server.id, id, *server.tree, Variables(registeredChannelVariables()));
}

} // namespace

void report_move(Server_Context& server, ClientID id) {
    const auto session = server.sessions.find(id);
    if (session == server.sessions.end()) return;
    // The entry is cleared before the host is called. If the callback leads back here for the same
    // client, there is nothing left to report and the move is not told twice.
    const auto move = std::exchange(session->second.unreported_move, std::nullopt);
    if (!move) return;

    // Two places are needed, since both channels may be gone.
    std::optional<Channel> lost_source, lost_target;
    server.services.events.onClientMoved(server.properties, *server.tree->getClient(id),
                                         channel_or_stand_in(server, move->from, lost_source),
                                         channel_or_stand_in(server, move->to, lost_target), move->reason, move->text);
}

Error clientMove(Server_Context& server, ClientID invokerID, const Move_Request& request) {
    const auto invoker = Invoker::find(server, invokerID);
    if (!invoker) return Error::invalid_client_id;

    // Only normal clients hash a password before they send it.
    std::string password = request.password;
    if (!invoker->is_server() && !invoker->client()->isNormalClient()) {
        if (auto error = hashPassword(server, password)) return error;
    }
    // A client that moves itself gives no reason and no invoker, unlike one that is moved, even if
    // it is moved by its own request naming its ID.
    if (request.clients.empty()) {
        return Client_Move(server, *invoker, request.target, {})
            .run({&invokerID, 1}, password, request.continue_on_error);
    }
    return Client_Move(server, *invoker, request.target, {REASON_MOVED, invoker->parameters()})
        .run(request.clients, password, request.continue_on_error);
}

Error kick_to_default_channel(Server_Context& server, const Invoker& invoker, ClientID client,
                              const std::string& reason) {
    const Channel* target = server.tree->getDefaultChannel();
    if (!target) return Error::invalid_channel_id;
    // The reason travels twice: within the parameters for the clients, and as plain text for the
    // host.
    const auto parameters = ParameterBuilder(invoker.parameters()).add("reasonmsg", reason).getResult();
    return Client_Move(server, invoker, target->getChannelID(), {REASON_KICK_CHANNEL, parameters, reason})
        .run({&client, 1}, {}, false);
}

} // namespace com::zentravox::server
