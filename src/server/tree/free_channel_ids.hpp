#pragma once

#include <set>

#include "common/chanclients/ids.hpp"

namespace com::zentravox::server {

/// Finds the smallest channel ID that no channel has, without a walk over all IDs for each new channel.
///
/// Every ID below the frontier is in use, except those freed since the frontier passed them.
class Free_Channel_IDs {
public:
    void taken(ChannelID id) { m_freed.erase(id); }

    void freed(ChannelID id) {
        if (id < m_frontier) m_freed.insert(id);
    }

    /// `in_use` tells whether a channel has the ID.
    ChannelID lowest(auto in_use) {
        if (!m_freed.empty()) return *m_freed.begin();
        while (in_use(m_frontier)) ++m_frontier;
        return m_frontier;
    }

private:
    ChannelID m_frontier = 1;
    std::set<ChannelID> m_freed;
};

} // namespace com::zentravox::server
