/*
 * Rebuilds the channel tree that one client should see, using nothing but the notifications sent
 * to it, and compares it with the server's tree. apply() picks a handler by command name and runs
 * it for each parameter set; the handlers change m_tree and the set of subscribed channels.
 * disagreement() then writes both trees as text in the same form and returns an empty string if
 * they match. The first notification that does not fit is kept as a fault and reported from then
 * on.
 */
#include "server/virtual_server/rig/mirror.hpp"

#include <map>

#include "common/chanclients/subtree.hpp"
#include "common/properties/property_tables.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::test {
namespace {

// The table decides which properties the record knows; clients and channels pass different ones.
Variables read(const VariablesPrototype& table, const ParameterParser& set) {
    Variables record(table);
    record.parsString(set, vf_all);
    return record;
}

ChannelID channel_in(const ParameterParser& set, const char* name = "cid") {
    return set.getParamValueUInt64(name);
}

/// One channel as a client sees it, written from the properties themselves and not from any cached text.
std::string describe(const Channel& channel, bool subscribed) {
    // Gives a line such as "3 in 2 seen ..." with the public properties, followed by a line for
    // each client if the channel is subscribed. Both trees go through here, so any difference in
    // the text is a difference in content.
    std::string text = concat(channel.getChannelID(), " in ", channel.getChannelParentID(),
                              subscribed ? " seen " : " unseen ", channel.buildString(vf_public, false), "\n");
    for (const auto& [id, client] : channel.clients()) {
        if (subscribed) text += concat("  ", id, " ", client->buildString(vf_public | vf_client_view, false), "\n");
    }
    return text;
}

} // namespace

void Mirror::apply(const std::string& notification) {
    static const std::map<std::string_view, Step> steps{
        {"initserver", &Mirror::logged_in},
        {"channellist", &Mirror::channel_listed},
        {"notifychannelcreated", &Mirror::channel_listed},
        {"notifychanneledited", &Mirror::channel_edited},
        {"notifychannelmoved", &Mirror::channel_moved},
        {"notifychanneldeleted", &Mirror::channel_deleted},
        {"notifychannelsubscribed", &Mirror::subscribed},
        {"notifychannelunsubscribed", &Mirror::unsubscribed},
        {"notifycliententerview", &Mirror::client_entered},
        {"notifyclientmoved", &Mirror::client_moved},
        {"notifyclientleftview", &Mirror::client_left},
        {"notifyclientupdated", &Mirror::client_updated},
    };
    const ParameterParser command(notification);
    const auto step = steps.find(command.command_name());
    // Commands without a handler, such as channellistfinished, are passed over. After a fault
    // nothing more is applied, because later errors would merely follow from the first.
    if (step == steps.end() || !m_fault.empty()) return;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        // The handler gets the whole command along with the set, as values such as ctid are read
        // from the command while clid differs from set to set.
        if (auto error = (this->*step->second)(command, set)) m_fault = concat(error, " at: ", notification);
    }
}

std::string Mirror::disagreement(const server::VirtualServerBase& server) const {
    if (!m_fault.empty()) return m_fault;

    // Held until the return, so the server's tree cannot change while it is being written out.
    const std::lock_guard lock(server.lock());
    std::string truth;
    for (const Channel* channel : server.getSortedChannelObjects())
        truth += describe(*channel, channel->clientIsSubscribed(m_self));
    std::string view;
    for (const Channel& channel : Subtree(m_tree)) {
        const bool seen = m_subscribed.contains(channel.getChannelID());
        // Has to be checked apart, because describe() leaves out the clients of an unseen channel
        // and the texts would match in spite of them.
        if (!seen && !channel.clients().empty()) return concat("clients in unseen channel ", channel.getChannelID());
        view += describe(channel, seen);
    }
    return view == truth ? "" : concat("the server has\n", truth, "but client ", m_self, " sees\n", view);
}

Error Mirror::logged_in(const ParameterParser& command, const ParameterParser&) {
    // The client learns its own ID here. The later handlers depend on it, so initserver has to
    // come before the channel list.
    return command.get("aclid", m_self);
}

Error Mirror::channel_listed(const ParameterParser&, const ParameterParser& set) {
    // Serves the list at login as well as channels created later; for the latter the own client is
    // already in the tree and the order is kept as sent.
    Variables channel = read(registeredChannelVariables(), set);
    // The way to the own channel comes first, before the siblings that its orders name.
    if (!m_tree.getClient(m_self)) channel.setVariableAsUInt64(CHANNEL_ORDER, 0);
    return m_tree.newChannel(channel_in(set), channel_in(set, "cpid"), channel).error;
}

Error Mirror::channel_edited(const ParameterParser&, const ParameterParser& set) {
    return m_tree.editChannel(channel_in(set), read(registeredChannelVariables(), set)).error;
}

Error Mirror::channel_moved(const ParameterParser&, const ParameterParser& set) {
    return m_tree.moveChannel(channel_in(set), channel_in(set, "cpid"), channel_in(set, "order")).error;
}

Error Mirror::channel_deleted(const ParameterParser&, const ParameterParser& set) {
    // Forgotten together with the channel, whether or not it was subscribed, so no subscription
    // outlives its channel.
    m_subscribed.erase(channel_in(set));
    return m_tree.delChannel(channel_in(set)).error;
}

Error Mirror::subscribed(const ParameterParser&, const ParameterParser& set) {
    // Being told of an unknown channel or of one that is already subscribed is a fault, so
    // superfluous notifications are found too.
    if (!m_tree.getChannel(channel_in(set))) return Error::invalid_channel_id;
    return m_subscribed.insert(channel_in(set)).second ? Error::ok : Error::already_subscribed;
}

Error Mirror::unsubscribed(const ParameterParser&, const ParameterParser& set) {
    if (m_subscribed.erase(channel_in(set)) == 0) return Error::client_is_not_subscribed_to_the_channel;
    // The clients in the channel go out of view without a notification of their own, so they are
    // removed here. If they stayed, disagreement() would report clients in an unseen channel.
    for (const ClientID client : m_tree.getChannel(channel_in(set))->get_channel_client_list())
        m_tree.delClient(client);
    return Error::ok;
}

Error Mirror::client_entered(const ParameterParser& command, const ParameterParser& set) {
    const ClientID client = set.getParamValueID("clid");
    const ChannelID channel = channel_in(command, "ctid");
    // Entering a channel subscribes the client to it without a separate notification;
    // client_moved() does the same for its moves.
    if (client == m_self) m_subscribed.insert(channel);
    return m_tree.newClient(client, channel, read(registeredClientVariables(), set)).second;
}

Error Mirror::client_moved(const ParameterParser& command, const ParameterParser& set) {
    const ClientID client = set.getParamValueID("clid");
    // The stated origin must match the mirror, so a move sent for an unknown client or from the
    // wrong channel is a fault even if the destination is right.
    if (!is_in(client, channel_in(command, "cfid"))) return Error::invalid_client_id;
    if (client == m_self) m_subscribed.insert(channel_in(command, "ctid"));
    return m_tree.moveClient(client, channel_in(command, "ctid"));
}

Error Mirror::client_left(const ParameterParser& command, const ParameterParser& set) {
    const ClientID client = set.getParamValueID("clid");
    // Checked before the removal, since delClient() gives no error here that would reveal a client
    // who was not in view.
    if (!is_in(client, channel_in(command, "cfid"))) return Error::invalid_client_id;
    m_tree.delClient(client);
    return Error::ok;
}

Error Mirror::client_updated(const ParameterParser&, const ParameterParser& set) {
    return m_tree.editClient(set.getParamValueID("clid"), read(registeredClientVariables(), set));
}

bool Mirror::is_in(ClientID id, ChannelID channel) const {
    const Client* client = m_tree.getClient(id);
    // An unknown client counts as being in no channel, so the callers need no check of their own.
    return client && client->getClientChannelID() == channel;
}

} // namespace com::zentravox::test
