#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "common/chanclients/ids.hpp"
#include "server/virtual_server/voice/voice_timeline.hpp"

namespace com::zentravox {
class TransmissionReceiveBase;
}

namespace com::zentravox::server {

/// A client that may talk.
struct SenderRoute {
    ClientID id = 0;
    ChannelID channel = 0;
    std::shared_ptr<VoiceTrafficStatistic> timeline;
    std::vector<ClientID> muted_by{}; ///< Ascending.

    bool isMutedBy(ClientID listener) const { return std::ranges::binary_search(muted_by, listener); }
};

/// The listeners of a channel who share a transport, and so get their copies of a packet in one batch.
struct Audience {
    TransmissionReceiveBase* transmission = nullptr;
    std::vector<ClientID> listeners{};
};

struct ChannelRoute {
    ChannelID parent = 0;
    std::vector<ChannelID> subchannels;
    bool is_unencrypted = false;
    std::vector<Audience> audiences{};

    void add_listener(ClientID id, TransmissionReceiveBase* transmission) {
        auto audience = std::ranges::find(audiences, transmission, &Audience::transmission);
        if (audience == audiences.end()) audience = audiences.insert(audience, {transmission});
        audience->listeners.push_back(id);
    }
};

/// All that routing knows of the tree. Once published it never changes, so it is read without a lock; its successor
/// shares the records that are still true.
struct VoiceRoutes {
    std::unordered_map<ClientID, std::shared_ptr<const SenderRoute>> senders;
    std::set<ClientID> listeners; ///< The clients that may hear.
    std::unordered_map<ChannelID, std::shared_ptr<const ChannelRoute>> channels;

    const SenderRoute* find_sender(ClientID id) const {
        const auto found = senders.find(id);
        return found != senders.end() ? found->second.get() : nullptr;
    }

    const ChannelRoute* find_channel(ChannelID id) const {
        const auto found = channels.find(id);
        return found != channels.end() ? found->second.get() : nullptr;
    }
};

} // namespace com::zentravox::server
