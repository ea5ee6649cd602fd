#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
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

/// The routes of all channels. A server can have tens of thousands, so they are split into shards: a successor copies
/// only the shards that it changes, and shares the rest.
class Channel_Routes {
public:
    Channel_Routes() = default;
    Channel_Routes(const Channel_Routes& other) : m_shards(other.m_shards) {}
    Channel_Routes& operator=(const Channel_Routes&) = delete;

    const ChannelRoute* find(ChannelID id) const {
        const Shard* shard = m_shards[shard_of(id)].get();
        if (!shard) return nullptr;
        const auto found = position(*shard, id);
        return found != shard->end() && found->first == id ? found->second.get() : nullptr;
    }

    void set(ChannelID id, std::shared_ptr<const ChannelRoute> route) {
        Shard& shard = own(shard_of(id));
        const auto found = position(shard, id);
        if (found != shard.end() && found->first == id) {
            found->second = std::move(route);
        } else {
            shard.emplace(found, id, std::move(route));
        }
    }

    void erase(ChannelID id) {
        if (!find(id)) return;
        Shard& shard = own(shard_of(id));
        shard.erase(position(shard, id));
    }

private:
    static constexpr std::size_t shard_count = 256;
    /// By ascending channel ID. A few dozen entries in one block copy faster than a hash map's nodes.
    using Shard = std::vector<std::pair<ChannelID, std::shared_ptr<const ChannelRoute>>>;

    static std::size_t shard_of(ChannelID id) { return id % shard_count; }

    static Shard::iterator position(Shard& shard, ChannelID id) {
        return std::ranges::lower_bound(shard, id, {}, &Shard::value_type::first);
    }

    static Shard::const_iterator position(const Shard& shard, ChannelID id) {
        return std::ranges::lower_bound(shard, id, {}, &Shard::value_type::first);
    }

    /// The shards that this one has copied are its own to change; the others may be shared with published routes.
    Shard& own(std::size_t index) {
        if (!m_owned[index]) {
            auto copy = m_shards[index] ? std::make_shared<Shard>(*m_shards[index]) : std::make_shared<Shard>();
            m_shards[index] = std::move(copy);
            m_owned[index] = true;
        }
        return *m_shards[index];
    }

    std::array<std::shared_ptr<Shard>, shard_count> m_shards{};
    std::bitset<shard_count> m_owned{};
};

/// All that routing knows of the tree. Once published it never changes, so it is read without a lock; its successor
/// shares the records that are still true.
struct VoiceRoutes {
    std::unordered_map<ClientID, std::shared_ptr<const SenderRoute>> senders;
    std::set<ClientID> listeners; ///< The clients that may hear.
    Channel_Routes channels;

    const SenderRoute* find_sender(ClientID id) const {
        const auto found = senders.find(id);
        return found != senders.end() ? found->second.get() : nullptr;
    }

    const ChannelRoute* find_channel(ChannelID id) const { return channels.find(id); }
};

} // namespace com::zentravox::server
