/*
 * Deletes channels together with what lies below them, on request or in sweeps over empty
 * channels. A single deletion checks invoker, channel and default channel, moves the occupants out
 * if told to, takes the channels out of the tree from the bottom up, and then announces them in
 * one notice. A sweep lists its candidates first and sends them through the same deletion. Because
 * host calls can change the tree between steps, channels are carried by ID and looked up again.
 */
#include "server/virtual_server/channels/channel_delete.hpp"

#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/chanclients/subtree.hpp"
#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/invoker.hpp"
#include "server/virtual_server/core/log_texts.hpp"

namespace com::zentravox::server {
namespace {

/// The channel and all below it, children first.
std::vector<ChannelID> deletion_order(const Channel& channel) {
    // For channel 1 with child 2 and grandchild 3 this gives 3, 2, 1.
    std::vector<ChannelID> ids;
    channel.getRecursiveDeleteList(ids);
    ids.push_back(channel.getChannelID());
    return ids;
}

// Deleting the default channel itself and deleting one above it give different errors. With
// default channel 5 under 3, a request for 5 ends in the first check, one for 3 in the loop.
Error check_default_channel_survives(const ChanClients& tree, const Channel& doomed) {
    if (&doomed == tree.getDefaultChannel()) return Error::invalid_channel_flags;
    for (const Channel* above = tree.getDefaultChannel(); above; above = above->getParentChannel()) {
        if (above == &doomed) return Error::can_not_delete_default_channel;
    }
    return Error::ok;
}

/// All kicks come before the first removal: each calls the host, and may delete a temporary channel by itself, and
/// neither must happen while a removal is still unannounced.
class Channel_Deletion {
public:
    Channel_Deletion(Server_Context& server, const Invoker& invoker, const Channel_Ref& channel)
        : m_server(server), m_invoker(invoker), m_channel(channel) {}

    Error run(Occupants occupants) {
        const Error kick_error = occupants == Occupants::kick ? kick_occupants() : Error::ok;
        // Runs even after a failed kick, and then gets as far as the remaining clients allow. The
        // channel may also have gone during the kicks, which counts as success.
        const Error removal_error = m_channel ? remove_channels() : Error::ok;
        if (!m_removed.empty()) {
            announce();
            report();
        }
        return kick_error ? kick_error : removal_error;
    }

private:
    Error kick_occupants() const {
        std::vector<Channel_Ref> channels;
        // The list is complete before the first kick, since a kick can make channels vanish while
        // the loop below is still running.
        for (const ChannelID id : deletion_order(*m_channel)) channels.emplace_back(*m_server.tree, id);
        for (const Channel_Ref& channel : channels) {
            if (!channel || channel->clients().empty()) continue;
            const auto clients = channel->get_channel_client_list();
            if (auto error = kickClientsFromChannel(m_server, m_invoker.id(), {clients, "channel deleted"}))
                return error;
        }
        return Error::ok;
    }

    Error remove_channels() {
        // The order is worked out afresh, as the kicks may have changed the subtree.
        for (const ChannelID id : deletion_order(*m_channel)) {
            auto result = m_server.tree->delChannel2(id);
            if (result.error) return result.error;
            m_server.routes.mark_channels_dirty(result.changedChannels);
            // The tree gives up ownership here; the channel lives on so that notice, log and event
            // can still read it.
            m_removed.push_back(std::move(result.channel));
        }
        return Error::ok;
    }

    void announce() const {
        ParameterBuilder notice("notifychanneldeleted");
        notice.insertPlainString(m_invoker.parameters());
        for (const auto& channel : m_removed) notice.add("cid", channel->getChannelID()).nextParameterSet();
        m_server.notify.everyone(notice);
        m_server.updateOnlineCounters();
    }

    void report() const {
        std::vector<const Channel*> removed;
        for (const auto& channel : m_removed) removed.push_back(channel.get());
        if (m_server.properties.getVariableAsBool(VIRTUALSERVER_LOG_CHANNEL)) {
            for (const Channel* channel : removed)
                m_server.logger.info("channel ", channelLogText(channel), " deleted by ", m_invoker.log_text());
        }
        m_server.services.events.onChannelDeleted(m_server.properties, m_invoker.client(), removed);
    }

    Server_Context& m_server;
    const Invoker& m_invoker;
    const Channel_Ref& m_channel;
    std::vector<std::unique_ptr<Channel>> m_removed;
};

/// Parents before their children.
std::vector<const Channel*> channels_around(const Server_Tree& tree, ChannelID around) {
    std::vector<const Channel*> channels;
    const ChannelContainer* root = &tree;
    if (around != whole_tree) {
        const Channel* top = tree.getChannel(around);
        if (!top) return {};
        // With 2 under 1 and 3 under 2, asking around 3 yields 1, 2 and 3, while asking around 1
        // yields 1 alone.
        if (!top->getParentChannel()) return {top};
        while (top->getParentChannel()) top = top->getParentChannel();
        channels.push_back(top);
        root = top;
    }
    for (const Channel& channel : Subtree(*root)) channels.push_back(&channel);
    return channels;
}

/// Those of the channels that have clients in them or below, found in one pass however deep they are nested.
std::unordered_set<const Channel*> occupied_among(const std::vector<const Channel*>& channels) {
    // The climb ends at the first channel already in the set, because its ancestors are there too.
    // Clients in 3, under 2 and 1, add all three; clients in 4, also under 2, then add just 4.
    std::unordered_set<const Channel*> occupied;
    for (const Channel* channel : channels) {
        if (channel->clients().empty()) continue;
        while (channel && occupied.insert(channel).second) channel = channel->getParentChannel();
    }
    return occupied;
}

template <class Condition>
void delete_empty_channels(Server_Context& server, ChannelID around, Condition is_due) {
    const auto channels = channels_around(*server.tree, around);
    const auto occupied = occupied_among(channels);
    // Deleting invalidates the pointers gathered above, so from here on channels are held by ID.
    std::vector<Channel_Ref> candidates;
    for (const Channel* channel : channels) {
        if (!occupied.contains(channel) && is_due(*channel))
            candidates.emplace_back(*server.tree, channel->getChannelID());
    }
    for (const Channel_Ref& channel : candidates) {
        // It may have gone with its parent, or the host may have found a use for it.
        if (!channel || !is_due(*channel) || !channel->noClientsInTree()) continue;
        // A failure is logged and does not keep the other candidates from their turn.
        if (auto error = deleteChannel(server, by_server, channel.id(), Occupants::stay)) {
            server.logger.error("unable to remove empty channel cid: ", channel.id(), ", error: ", error.message());
        }
    }
    server.updateOnlineCounters();
}

} // namespace

Error deleteChannel(Server_Context& server, ClientID invokerID, ChannelID id, Occupants occupants) {
    const auto invoker = Invoker::find(server, invokerID);
    if (!invoker) return Error::invalid_client_id;
    const Channel_Ref channel(*server.tree, id);
    if (!channel) return Error::invalid_channel_id;
    if (channel.get() == server.tree->getDefaultChannel()) return Error::invalid_channel_flags;
    if (auto error = invoker->ask(&Server_Permissions::channelDelete, id)) return error;
    // The host may have deleted the channel while it was asked. The default channel may have
    // changed too, so its ancestors are checked after that.
    if (!channel) return Error::invalid_channel_id;
    if (auto error = check_default_channel_survives(*server.tree, *channel)) return error;
    return Channel_Deletion(server, *invoker, channel).run(occupants);
}

void deleteEmptyTemporaryChannels(Server_Context& server, ChannelID around) {
    // The time is read once, so both looks at a channel use the same moment. A channel that needs
    // no timeout is due at once.
    delete_empty_channels(server, around, [now = server.now()](const Channel& channel) {
        return permanence_of(channel) == Permanence::temporary &&
               (!channel.needsDeleteTimeout() || channel.checkDeleteTimeout(now));
    });
}

void deleteSemiPermanentChannels(Server_Context& server) {
    delete_empty_channels(server, whole_tree,
                          [](const Channel& channel) { return permanence_of(channel) == Permanence::semi_permanent; });
}

} // namespace com::zentravox::server
