#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/ids.hpp"

namespace com::zentravox::server {

/// The channels whose delete delay may run out, looked through a few at a time so that a tick stays short.
class Expiry_Scan {
public:
    static constexpr std::size_t channels_per_call = 50;

    /// The channel must be forgotten before it is destroyed.
    void watch(const Channel& channel) { m_watched.emplace(channel.getChannelID(), &channel); }
    void forget(const Channel& channel) { m_watched.erase(channel.getChannelID()); }

    /// Examines the next channels, and appends those whose delay is over.
    void scan(std::uint64_t now, std::vector<ChannelID>& expired);

private:
    std::map<ChannelID, const Channel*> m_watched;
    ChannelID m_cursor = 0; ///< Where the last scan stopped; that channel may be gone. 0 after reaching the end.
};

} // namespace com::zentravox::server
