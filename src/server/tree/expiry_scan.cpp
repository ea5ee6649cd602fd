/*
 * Looks through the watched channels in ID order, going on after the remembered ID and ending a
 * call early at the end of the map.
 */
#include "server/tree/expiry_scan.hpp"

namespace com::zentravox::server {

void Expiry_Scan::scan(std::uint64_t now, std::vector<ChannelID>& expired) {
    auto entry = m_watched.upper_bound(m_cursor);
    if (entry == m_watched.end()) entry = m_watched.begin();

    for (std::size_t examined = 0; examined < channels_per_call; ++examined, ++entry) {
        if (entry == m_watched.end()) {
            m_cursor = 0;
            return;
        }
        if (entry->second->checkDeleteTimeout(now)) expired.push_back(entry->first);
        // An ID, unlike an iterator, stays usable when its channel is forgotten.
        m_cursor = entry->first;
    }
}

} // namespace com::zentravox::server
