/*
 * Moves a channel within the tree and then clears up behind it. The request is checked, put to the
 * host and checked again, and only then does the tree make the move. Routes of the changed
 * channels are marked dirty before everybody is told. Last comes a climb from the old parent,
 * which deletes temporary channels that now hold nobody.
 */
#include "server/virtual_server/channels/channel_move.hpp"

#include <utility>

#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

/// One with a delete delay is left to the tick.
void delete_abandoned_ancestors(Server_Context& server, ChannelID former_parent) {
    Channel_Ref channel(*server.tree, former_parent);
    Channel_Ref known_empty(*server.tree, 0);
    while (channel && permanence_of(*channel) == Permanence::temporary && channel->noClientsInTree(known_empty.get())) {
        // The parent is looked up before the deletion, because afterwards the channel could not be
        // asked for it. The climb goes on past a channel that its delay keeps alive.
        known_empty = std::exchange(channel, Channel_Ref(*server.tree, channel->getChannelParentID()));
        if (known_empty->getVariableAsInt(CHANNEL_DELETE_DELAY) == 0) {
            deleteChannel(server, by_server, known_empty.id(), Occupants::stay);
        }
    }
}

} // namespace

Error moveChannel(Server_Context& server, ClientID invokerID, ChannelID id, ChannelID parentID, ChannelID order) {
    const auto invoker = Invoker::find(server, invokerID);
    if (!invoker) return Error::invalid_client_id;
    const Channel_Ref channel(*server.tree, id);
    const Channel_Ref parent(*server.tree, parentID);
    if (!channel || !parent.exists_as_parent()) return Error::invalid_channel_id;
    if (auto error = invoker->ask(&Server_Permissions::channelMove, id, parentID)) return error;
    // The host may have deleted either channel while it was being asked.
    if (!channel || !parent.exists_as_parent()) return Error::invalid_channel_id;

    // Read before the move, which overwrites it.
    const ChannelID former_parent = channel->getChannelParentID();
    const auto [error, changed] = server.tree->moveChannel(id, parentID, order);
    if (error) return error;
    server.routes.mark_channels_dirty(changed);
    server.notify.everyone(ParameterBuilder("notifychannelmoved")
                               .add("cid", id)
                               .add("cpid", parentID)
                               .add("order", order)
                               .add("reasonid", REASON_MOVED)
                               .insertPlainString(invoker->parameters()));
    // Comes after the notice, so that clients hear of the move before any deletion that follows
    // from it.
    delete_abandoned_ancestors(server, former_parent);
    return Error::ok;
}

} // namespace com::zentravox::server
