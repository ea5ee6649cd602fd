#include "server/webrtc/session/lingering_places.hpp"

#include <utility>

namespace com::zentravox::server::webrtc {

Lingering_Places::Taken Lingering_Places::take(const std::string& address, std::weak_ptr<Session> session) {
    Taken taken;
    const std::lock_guard lock(m_mutex);
    if (m_size == m_capacity) {
        const auto own = m_by_address.find(address);
        const std::size_t own_count = own != m_by_address.end() ? own->second.size() : 0;
        // A scan of at most one entry a place; of the addresses that linger most, the one whose oldest is oldest.
        auto most = m_by_address.end();
        for (auto entry = m_by_address.begin(); entry != m_by_address.end(); ++entry) {
            if (most == m_by_address.end() || entry->second.size() > most->second.size() ||
                (entry->second.size() == most->second.size() &&
                 entry->second.begin()->first < most->second.begin()->first))
                most = entry;
        }
        if (most == m_by_address.end() || most->second.size() <= own_count) return taken;
        const auto oldest = most->second.begin();
        taken.crowded_out = oldest->second.lock();
        most->second.erase(oldest);
        if (most->second.empty()) m_by_address.erase(most);
        --m_size;
    }
    taken.ticket = ++m_last_ticket;
    m_by_address[address].emplace(taken.ticket, std::move(session));
    ++m_size;
    return taken;
}

void Lingering_Places::give_back(const std::string& address, std::uint64_t ticket) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_by_address.find(address);
    if (found == m_by_address.end() || found->second.erase(ticket) == 0) return;
    if (found->second.empty()) m_by_address.erase(found);
    --m_size;
}

std::size_t Lingering_Places::size() const {
    const std::lock_guard lock(m_mutex);
    return m_size;
}

} // namespace com::zentravox::server::webrtc
