#pragma once

#include <string>

#include "common/chanclients/chan_clients.hpp"

namespace com::zentravox::server {

/// Finds a channel again after a callback. Its ID alone would not do: the next new channel takes over a deleted one's.
class Channel_Ref {
public:
    /// Refers to nothing if there is no such channel.
    Channel_Ref(const ChanClients& tree, ChannelID id) : m_tree(&tree), m_id(id) {
        if (const Channel* channel = tree.getChannel(id)) m_unique_identifier = identifier_of(*channel);
    }

    ChannelID id() const { return m_id; }

    /// Null once the channel is gone.
    Channel* get() const {
        Channel* channel = m_tree->getChannel(m_id);
        return channel && identifier_of(*channel) == m_unique_identifier ? channel : nullptr;
    }

    explicit operator bool() const { return get() != nullptr; }
    Channel& operator*() const { return *get(); }
    Channel* operator->() const { return get(); }

    /// As a parent, ID 0 is the top level, which is always there.
    bool exists_as_parent() const { return m_id == 0 || get(); }

private:
    static std::string identifier_of(const Channel& channel) {
        return channel.getVariableAsString(CHANNEL_UNIQUE_IDENTIFIER);
    }

    const ChanClients* m_tree;
    ChannelID m_id;
    std::string m_unique_identifier;
};

} // namespace com::zentravox::server
