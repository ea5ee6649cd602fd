/*
 * Answers each query by running a short lambda on the channel tree, on one client or on one
 * channel. The helpers that find these hold the handler lock while the lambda runs, so the result
 * is in the caller's variable before the tree can change. Without a tree, or with an unknown ID,
 * the caller gets an error and its variable keeps the old value.
 */
#include "client/connection/mirror_queries.hpp"

#include "common/chanclients/subtree.hpp"

namespace com::zentravox::client {
namespace {

constexpr std::uint64_t first_build_with_empty_times = 1378804406;

// One unsubscribed channel settles the answer. The root is tested apart from the loop, so the
// result does not depend on whether Subtree yields it.
bool is_subscribed_throughout(const Channel& root) {
    for (const Channel& channel : Subtree(root)) {
        if (!channel.getVariableAsBool(CHANNEL_FLAG_ARE_SUBSCRIBED)) return false;
    }
    return root.getVariableAsBool(CHANNEL_FLAG_ARE_SUBSCRIBED);
}

} // namespace

Error Mirror_Queries::getClientIDList(FastCountList<ClientID>& list) const {
    return with_tree([&](const ChanClients& tree) {
        tree.getClientList(list);
        return Error::ok;
    });
}

Error Mirror_Queries::getChannelOfClient(ClientID id, ChannelID& channel) const {
    return with_client(id, [&](const Client& client) {
        channel = client.getClientChannelID();
        return Error::ok;
    });
}

Error Mirror_Queries::mayRequestClientVariables(ClientID id) {
    return with_client(id, [&](Client& client) {
        const std::uint64_t now = DateTimeHelper::getTimestamp(m_state.services.clock);
        // Only an equal stamp refuses: after a request at 100, another at 100 fails and one at 101
        // passes. Test and note share one lock, so two threads cannot both pass on the same stamp.
        if (client.getVariableAsUInt64(CLIENT_LAST_VAR_REQUEST) == now) return Error::currently_not_possible;
        client.setVariableAsUInt64(CLIENT_LAST_VAR_REQUEST, now);
        return Error::ok;
    });
}

Error Mirror_Queries::getChannelIDList(std::vector<ChannelID>& list) const {
    return with_tree([&](const ChanClients& tree) {
        tree.getUnsortedChannelList(list);
        return Error::ok;
    });
}

Error Mirror_Queries::getChannelClientIDList(ChannelID id, FastCountList<ClientID>& list) const {
    return with_channel(id, [&](const Channel& channel) {
        channel.getChannelClientList(list);
        return Error::ok;
    });
}

Error Mirror_Queries::getParentChannelOfChannel(ChannelID id, ChannelID& parent) const {
    return with_channel(id, [&](const Channel& channel) {
        parent = channel.getChannelParentID();
        return Error::ok;
    });
}

Error Mirror_Queries::getChannelIDfromPath(const std::string& path, ChannelID& channel) const {
    return with_tree([&](const ChanClients& tree) {
        channel = tree.getChannelIDFromPath(path);
        return Error::ok;
    });
}

Error Mirror_Queries::getChannelEmptySecs(ChannelID id, int& seconds) const {
    return with_tree([&](const ChanClients& tree) {
        // This comes before the lookup, so an old server gives this error even for an unknown ID.
        // A build number of 0 counts as old.
        if (m_state.m_serverBuildNumber < first_build_with_empty_times) {
            return Error::server_version_is_too_old_for_command;
        }
        const Channel* channel = tree.getChannel(id);
        if (!channel) return Error::invalid_channel_id;
        if (!is_subscribed_throughout(*channel)) return Error::client_is_not_subscribed_to_the_channel;
        return channel->getEmptySinceParam(m_state.now(), seconds) ? Error::ok : Error::channel_not_empty;
    });
}

} // namespace com::zentravox::client
