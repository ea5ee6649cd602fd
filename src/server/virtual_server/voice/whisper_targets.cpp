/*
 * Works out which clients hear a whisper, from one set of routes that stays fixed during the
 * search. The packet either lists clients and channels or names a group relative to the sender's
 * channel. Both ways end in add_listener, which drops the sender and those who have muted it. A
 * packet of neither kind gives an empty result in which nobody was seen.
 */
#include "server/virtual_server/voice/whisper_targets.hpp"

#include <algorithm>
#include <utility>

#include <zentravox/types.h>

namespace com::zentravox::server {
namespace {

template <class Id>
void remove_duplicates(std::vector<Id>& ids) {
    // unique joins only neighbours, so the IDs are sorted first.
    std::ranges::sort(ids);
    ids.erase(std::ranges::unique(ids).begin(), ids.end());
}

class Target_Search {
public:
    Target_Search(const VoiceRoutes& routes, const SenderRoute& sender) : m_routes(routes), m_sender(sender) {}

    void add_listed(const std::vector<ClientID>& clients, std::vector<ChannelID> channels) {
        for (const ClientID client : clients) {
            if (m_routes.listeners.contains(client)) add_listener(client);
        }
        // A channel named many times is walked once. The receivers need a pass of their own, as a
        // client can be listed by itself and also stand in a listed channel.
        remove_duplicates(channels);
        for (const ChannelID channel : channels) add_channel(channel);
        remove_duplicates(m_targets.receivers);
    }

    void add_group(unsigned mode) {
        // Not null here: forward_whisper gives up before the search if this same set of routes
        // lacks the sender's channel.
        const ChannelRoute& home = *m_routes.find_channel(m_sender.channel);
        switch (mode) {
            case GROUPWHISPERTARGETMODE_ALL:
                for (const ClientID listener : m_routes.listeners) add_listener(listener);
                break;
            case GROUPWHISPERTARGETMODE_CURRENTCHANNEL: add_channel(m_sender.channel); break;
            case GROUPWHISPERTARGETMODE_PARENTCHANNEL: add_channel(home.parent); break;
            case GROUPWHISPERTARGETMODE_ALLPARENTCHANNELS:
                // The sender's own channel is only where the climb starts. With channel 7 under 3
                // under 1, it adds 3 and 1, and stops at the first parent without a route.
                for (const ChannelRoute* channel = &home; channel;) channel = add_channel(channel->parent);
                break;
            case GROUPWHISPERTARGETMODE_CHANNELFAMILY: add_family(m_sender.channel); break;
            case GROUPWHISPERTARGETMODE_ANCESTORCHANNELFAMILY: add_family(top_level_ancestor(m_sender.channel)); break;
            case GROUPWHISPERTARGETMODE_SUBCHANNELS:
                for (const ChannelID channel : home.subchannels) add_channel(channel);
                break;
            default: break;
        }
    }

    Whisper_Targets result() && { return std::move(m_targets); }

private:
    void add_listener(ClientID id) {
        if (id == m_sender.id) return;
        // Set before the mute test, so that a whisper to clients who have all muted the sender
        // does not count as one without targets.
        m_targets.candidates_seen = true;
        if (!m_sender.isMutedBy(id)) m_targets.receivers.push_back(id);
    }

    /// Answers the channel's route, null if it has none.
    const ChannelRoute* add_channel(ChannelID id) {
        const ChannelRoute* channel = m_routes.find_channel(id);
        if (!channel) return nullptr;
        for (const Audience& audience : channel->audiences) {
            for (const ClientID listener : audience.listeners) add_listener(listener);
        }
        return channel;
    }

    // Peers choose the depth of the tree, so the walk keeps its own stack.
    void add_family(ChannelID head) {
        for (std::vector<ChannelID> pending{head}; !pending.empty();) {
            const ChannelRoute* channel = add_channel(pending.back());
            pending.pop_back();
            // Pushed in reverse, so that the first subchannel is taken next. A channel without a
            // route ends its branch. The subchannels must form a tree, as nothing notes which were
            // visited.
            if (channel) pending.insert(pending.end(), channel->subchannels.rbegin(), channel->subchannels.rend());
        }
    }

    /// 0 if a route on the way is missing.
    ChannelID top_level_ancestor(ChannelID id) const {
        while (const ChannelRoute* channel = m_routes.find_channel(id)) {
            if (channel->parent == 0) return id;
            id = channel->parent;
        }
        return 0;
    }

    const VoiceRoutes& m_routes;
    const SenderRoute& m_sender;
    Whisper_Targets m_targets;
};

} // namespace

Whisper_Targets find_whisper_targets(const VoiceRoutes& routes, const SenderRoute& sender,
                                     const IncomingVoiceWhisperPacket& packet) {
    Target_Search search(routes, sender);
    if (packet.isChannelClientTarget()) {
        search.add_listed(packet.getWhisperClientList(), packet.getWhisperChannelList());
    } else if (packet.getWhisperGroupWhisperType() == GROUPWHISPERTYPE_ALLCLIENTS) {
        search.add_group(packet.getWhisperGroupWhisperTargetMode());
    }
    return std::move(search).result();
}

} // namespace com::zentravox::server
