/*
 * Counts solved puzzles per window and derives the protection level from them: add raises it, and
 * close_window, called once at each window's end, lowers it.
 */
#include "server/net/attempt_registry.hpp"

#include <mutex>
#include <utility>

#include "log/log.hpp"

namespace com::zentravox::server::net {

namespace {

constexpr Log_Channel logger{"PacketLimiter"};

std::size_t level_for(int attempts) {
    // Ends at level 0 at the latest, which asks for 0 attempts. 19 attempts give level 0, 20 give
    // 1 and 100 give 2.
    std::size_t level = protection_levels.size() - 1;
    while (attempts < protection_levels[level].attempts) --level;
    return level;
}

} // namespace

void Attempt_Registry::add(const ZV_Endpoint_Both& peer) {
    std::unique_lock lock(m_mutex);
    m_this_window.insert(peer);
    // A peer that is already in the set still counts as another attempt.
    const std::size_t level = level_for(++m_attempts);
    if (level <= m_level) return;
    m_level = level;
    m_calm_windows = 0;
    lock.unlock();
    logger.info("Increased protection level to: ", level);
}

bool Attempt_Registry::contains(const ZV_Endpoint_Both& peer) const {
    const std::shared_lock lock(m_mutex);
    return m_this_window.contains(peer) || m_last_window.contains(peer);
}

void Attempt_Registry::close_window() {
    std::unique_lock lock(m_mutex);
    // A new set, and not a cleared one, so that a past flood leaves no large table behind.
    m_last_window = std::exchange(m_this_window, Endpoints());
    // At level 0 no window is calm, so the decrement below cannot wrap.
    const bool is_calm = level_for(std::exchange(m_attempts, 0)) < m_level;
    m_calm_windows = is_calm ? m_calm_windows + 1 : 0;
    if (m_calm_windows < calm_windows) return;
    m_calm_windows = 0;
    const std::size_t level = --m_level;
    lock.unlock();
    logger.info("Decreased protection level to: ", level);
}

} // namespace com::zentravox::server::net
