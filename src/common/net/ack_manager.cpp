#include "common/net/ack_manager.hpp"

#include <iterator>

namespace com::zentravox {

namespace {

/// No resend interval is this long, so an entry further ahead shows that the clock went back.
constexpr std::uint64_t furthest_due_time = 20'000;

} // namespace

void AckManager::schedule(Connection& connection, std::uint64_t time) {
    const std::lock_guard lock(m_mutex);
    const auto [known, is_new] = m_by_link.try_emplace(connection.link_id());
    if (!is_new) {
        if (known->second->first <= time) return;
        m_schedule.erase(known->second);
    }
    known->second = m_schedule.emplace(time, Turn{connection.weak_from_this(), connection.link_id()});
}

std::shared_ptr<Connection> AckManager::take_due(std::uint64_t now) {
    const std::lock_guard lock(m_mutex);
    while (!m_schedule.empty()) {
        auto entry = m_schedule.begin();
        if (entry->first > now) {
            entry = std::prev(m_schedule.end());
            if (entry->first <= now + furthest_due_time) return nullptr;
        }
        auto connection = entry->second.connection.lock();
        m_by_link.erase(entry->second.link_id);
        m_schedule.erase(entry);
        if (connection) return connection;
    }
    return nullptr;
}

} // namespace com::zentravox
