#include "common/net/ack_manager.hpp"

namespace com::zentravox {

namespace {

/// No resend interval is this long, so an entry further ahead shows that the clock went back.
constexpr std::uint64_t furthest_due_time = 20'000;

} // namespace

void AckManager::schedule(Connection& connection, const Command_Flight& flight) {
    const std::lock_guard lock(m_mutex);
    m_schedule.emplace(flight.resend_time,
                       Due_Packet{connection.weak_from_this(), flight.type, flight.number, flight.resend_time});
}

std::optional<AckManager::Due_Packet> AckManager::take_due(std::uint64_t now) {
    const std::lock_guard lock(m_mutex);
    if (m_schedule.empty()) return std::nullopt;
    const std::uint64_t due = m_schedule.begin()->first;
    if (due > now && due <= now + furthest_due_time) return std::nullopt;
    return std::move(m_schedule.extract(m_schedule.begin()).mapped());
}

void AckManager::put_back(std::span<const Due_Packet> entries) {
    const std::lock_guard lock(m_mutex);
    for (const Due_Packet& entry : entries) m_schedule.emplace(entry.due_time, entry);
}

} // namespace com::zentravox
