/*
 * Locks a recursive mutex for a scope and records, per name and line, how often and how long it
 * was waited for and held. The records live in one process-wide map under a mutex of its own,
 * taken only after the caller's mutex.
 */
#include "common/threads/scoped_count_mutex.hpp"

#include <map>

#include "strings/concat.hpp"

namespace com::zentravox {
namespace {

using std::chrono::steady_clock;

struct Call_Sites {
    std::mutex mutex;
    std::map<std::string, ScopedCountMutex::Statistics> statistics;
};

Call_Sites& call_sites() {
    static Call_Sites sites;
    return sites;
}

} // namespace

ScopedCountMutex::ScopedCountMutex(std::recursive_mutex& mutex, StringRef name, int line, StringRef position)
    : m_lock(mutex, std::defer_lock) {
    const auto asked_at = steady_clock::now();
    bool contended = false;
    while (!m_lock.try_lock()) contended = true;
    // Taken before queuing for the statistics mutex, so that this delay does not count as waiting.
    m_locked_at = steady_clock::now();

    const std::lock_guard lock(call_sites().mutex);
    const auto [site, is_new] = call_sites().statistics.try_emplace(concat(name, ':', line));
    // Stays valid without the lock, since std::map never moves its elements and none are erased
    // here.
    m_currentitem = &site->second;
    if (is_new) m_currentitem->position = position;
    if (contended) ++m_currentitem->contended;
    m_currentitem->waited += m_locked_at - asked_at;
}

ScopedCountMutex::~ScopedCountMutex() {
    // The caller's mutex is still held here; m_lock releases it after this body. A section in
    // progress thus shows in waited but not yet in locks.
    const std::lock_guard lock(call_sites().mutex);
    m_currentitem->held += steady_clock::now() - m_locked_at;
    ++m_currentitem->locks;
}

std::optional<ScopedCountMutex::Statistics> ScopedCountMutex::statistics(StringRef name, int line) {
    const std::lock_guard lock(call_sites().mutex);
    const auto site = call_sites().statistics.find(concat(name, ':', line));
    return site == call_sites().statistics.end() ? std::nullopt : std::optional(site->second);
}

} // namespace com::zentravox
