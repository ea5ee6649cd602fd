/*
 * Models the channel tree so simply that its answers can serve as the measure for the real one. An
 * operation makes its checks in a fixed order, returns the first error without changing a channel,
 * and otherwise reports the ids it changed. Channels and their display order are kept apart, in
 * channels and levels, and both must be updated together. The clients are changed directly by the
 * caller, who then has to call update_timers().
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/chanclients/chan_clients.hpp"

namespace com::zentravox::test {

/// The rules of the tree once more, in the plainest form: lists, searches and recursion, and nothing cached.
class Naive_Tree {
public:
    struct Node {
        // 0 is the top level, which has no Node of its own.
        ChannelID parent = 0;
        std::string name;
        int permanence = 0; ///< 0 temporary, 1 semi-permanent, 2 permanent.
        bool is_default = false;
        // A negative limit means none, while 0 lets nobody in.
        int max_clients = -1;
        int max_family = -1;
        bool inherits = false;
        // The time at which the channel and all below it became empty, or 0 while someone is
        // there.
        std::uint64_t empty_since = 0;
    };

    static constexpr int permanent = 2;

    ChannelChangeResult create(ChannelID id, const Node& node, ChannelID order) {
        if (!is_level(node.parent) || is_level(id)) return {Error::invalid_channel_id};
        if (node.permanence > permanence_of_level(node.parent)) return {outlasts_parent};
        if (node.is_default && node.permanence != permanent) return {Error::default_channel_requires_permanent};
        if (!is_order(node.parent, order)) return {Error::invalid_channel_order};
        if (has_name(node.parent, node.name)) return {Error::channel_name_is_already_in_use};
        // The node must be stored first, because link() and below() look up its parent.
        store(id, node);
        link(id, order);
        return changed({node.parent, below(id), id});
    }

    ChannelChangeResult edit(ChannelID id, const Node& wanted, bool sets_name, ChannelID order) {
        if (!channels.contains(id)) return {Error::invalid_channel_id};
        const Node& node = channels.at(id);
        if (wanted.is_default && wanted.permanence != permanent) return {Error::default_channel_requires_permanent};
        // The channel's own name counts as taken too, so an edit that sets the name it already has
        // is refused.
        if (sets_name && has_name(node.parent, wanted.name)) return {Error::channel_name_is_already_in_use};
        for (const auto child : levels[id]) {
            // An edit may let a child outlast its parent, so the lower of the two present values
            // is the bound. With 2 here and 1 in the child, 1 is allowed and 0 is refused; with 1
            // here and 2 in the child, 1 may stay.
            if (wanted.permanence < std::min(node.permanence, channels.at(child).permanence)) return {outlasts_parent};
        }
        // Only the step up to permanent asks the parent. Going from temporary to semi-permanent
        // under a temporary parent passes here, though create() would refuse such a child.
        if (wanted.permanence == permanent && node.permanence != permanent &&
            permanence_of_level(node.parent) != permanent) {
            return {outlasts_parent};
        }
        // The flag can't be dropped, only taken over by another channel, which store() sees to.
        if (node.is_default && !wanted.is_default) return {Error::invalid_channel_flags};
        if (!is_order(node.parent, order) || order == id) return {Error::invalid_channel_order};

        store(id, wanted);
        if (order == above(id)) return changed({id});
        const auto was_below = unlink(id);
        link(id, order);
        // In the level 1, 2, 3, putting 2 after 3 gives 3 as the channel that was below and 0 as
        // the one below now, so the result is {3, 2}.
        return changed({was_below, below(id), id});
    }

    ChannelChangeResult move(ChannelID id, ChannelID parent, ChannelID order) {
        if (!channels.contains(id)) return {Error::invalid_channel_id};
        Node& node = channels.at(id);
        if (parent == node.parent) return {Error::already_member_of_channel};
        if (!is_level(parent)) return {Error::invalid_channel_id};
        if (has_name(parent, node.name)) return {Error::channel_name_is_already_in_use};
        if (node.permanence > permanence_of_level(parent)) return {outlasts_parent};
        if (!is_order(parent, order)) return {Error::invalid_channel_order};
        if (lies_within(parent, id)) return {Error::invalid_channel_id};

        // unlink() finds the level through the node's parent, so it has to run before the parent
        // is replaced.
        const auto was_below = unlink(id);
        const auto old_parent = std::exchange(node.parent, parent);
        link(id, order);
        // An id may occur twice. Moving 1 from the level 1, 2 to below 2 gives {2, 1, 2}, as 2 is
        // both the former neighbour and the new parent.
        return changed({was_below, below(id), id, parent, old_parent});
    }

    ChannelChangeResult remove(ChannelID id) {
        if (!channels.contains(id)) return {Error::invalid_channel_id};
        if (!levels[id].empty() || is_occupied(id)) return {Error::channel_not_empty};
        if (channels.at(id).is_default) return {Error::can_not_delete_default_channel};
        // The entry is still needed for its level and parent, so it is erased afterwards. The
        // empty list in levels stays behind.
        const auto result = changed({unlink(id), channels.at(id).parent, id});
        channels.erase(id);
        return result;
    }

    Error check_client_move(ClientID client, ChannelID target) const {
        if (!clients.contains(client)) return Error::invalid_client_id;
        if (!channels.contains(target)) return Error::invalid_channel_id;
        if (clients.at(client) == target) return Error::already_member_of_channel;

        const auto is_full = [&](int limit, auto counts) {
            return limit >= 0 &&
                   std::ranges::count_if(clients, [&](const auto& entry) { return counts(entry.second); }) >= limit;
        };
        const Node& node = channels.at(target);
        // The default channel is exempt from its own limit, but not from that of its family.
        if (!node.is_default && is_full(node.max_clients, [&](ChannelID at) { return at == target; })) {
            return Error::channel_maxclient_reached;
        }
        // Climbs to the first channel that doesn't inherit, whose family limit applies. Reaching 0
        // means that there is no limit.
        ChannelID head = target;
        while (head != 0 && channels.at(head).inherits) head = channels.at(head).parent;
        const auto in_family = [&](ChannelID at) { return is_in_family(at, head); };
        // A client who is already in the family doesn't add to it, so a full family doesn't hold
        // him back.
        if (head == 0 || in_family(clients.at(client))) return Error::ok;
        return is_full(channels.at(head).max_family, in_family) ? Error::channel_maxfamily_reached : Error::ok;
    }

    /// Called after every operation.
    void update_timers(std::uint64_t now) {
        for (auto& [id, node] : channels) {
            if (is_occupied(id)) {
                node.empty_since = 0;
            } else if (node.empty_since == 0) {
                node.empty_since = now;
            }
        }
    }

    ChannelID above(ChannelID id) { return neighbour(id, -1); }
    ChannelID below(ChannelID id) { return neighbour(id, 1); }

    std::map<ChannelID, Node> channels;
    std::map<ChannelID, std::vector<ChannelID>> levels; ///< The children of each parent, in display order.
    std::map<ClientID, ChannelID> clients;

private:
    static constexpr Error outlasts_parent = Error::permanent_channel_can_not_be_child_of_non_permanent_channel;

    static ChannelChangeResult changed(std::vector<ChannelID> ids) {
        // 0 stands for the top level or for no neighbour, and neither is a channel that could
        // change.
        std::erase(ids, 0);
        return {Error::ok, ids};
    }

    bool is_level(ChannelID id) const { return id == 0 || channels.contains(id); }
    bool is_order(ChannelID level, ChannelID order) {
        return order == 0 || std::ranges::count(levels[level], order) != 0;
    }
    int permanence_of_level(ChannelID id) const { return id == 0 ? permanent : channels.at(id).permanence; }

    bool has_name(ChannelID level, const std::string& name) {
        return std::ranges::any_of(levels[level], [&](ChannelID id) { return channels.at(id).name == name; });
    }

    bool lies_within(ChannelID id, ChannelID root) const {
        return id != 0 && (id == root || lies_within(channels.at(id).parent, root));
    }

    bool is_in_family(ChannelID id, ChannelID head) const {
        if (id == 0 || id == head) return id == head;
        const Node& node = channels.at(id);
        // The channel directly under the head decides for its whole branch. If 2 inherits from 1
        // and 3 lies in 2, then 3 belongs to the family of 1 even if 3 itself doesn't inherit.
        return node.parent == head ? node.inherits : is_in_family(node.parent, head);
    }

    bool is_occupied(ChannelID id) const {
        return std::ranges::any_of(clients, [&](const auto& entry) { return lies_within(entry.second, id); });
    }

    ChannelID neighbour(ChannelID id, int step) {
        const auto& level = levels[channels.at(id).parent];
        // The position is signed, so that the place above the first channel becomes -1 and gives
        // 0.
        const auto position = std::ranges::find(level, id) - level.begin() + step;
        return position >= 0 && position < std::ssize(level) ? level[static_cast<std::size_t>(position)] : 0;
    }

    void store(ChannelID id, const Node& node) {
        // Keeps at most one default channel: a new one clears the flag everywhere else, and any
        // other node leaves the flags alone.
        for (auto& [other_id, other] : channels) other.is_default &= !node.is_default;
        channels[id] = node;
    }

    void link(ChannelID id, ChannelID order) {
        auto& level = levels[channels.at(id).parent];
        // The order must be in this level, as is_order() has checked, or the search would end one
        // past the end.
        level.insert(order == 0 ? level.begin() : std::ranges::find(level, order) + 1, id);
    }

    /// Gives the channel that was below.
    ChannelID unlink(ChannelID id) {
        const auto was_below = below(id);
        std::erase(levels[channels.at(id).parent], id);
        return was_below;
    }
};

} // namespace com::zentravox::test
