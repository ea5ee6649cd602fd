#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <vector>

namespace com::zentravox::soundbackend {

/// The lock behind zvxsoundbackend_lockDSP(). It is not recursive.
///
/// The host stops devices while it holds the lock, so a device thread's wait ends with a request to stop. Waiters are
/// served in their order of arrival, so that a real-time thread cannot starve the host.
class Processing_Lock {
public:
    void lock() { static_cast<void>(acquire({})); }
    [[nodiscard]] bool try_lock();
    void unlock();

    /// The result owns nothing if a stop was requested.
    [[nodiscard]] std::unique_lock<Processing_Lock> lock_unless_stopped(const std::stop_token& stop);

private:
    bool acquire(const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_queue_changed;
    unsigned m_next_ticket = 0;
    std::vector<unsigned> m_queue; ///< The holder's ticket, then the waiters'.
};

} // namespace com::zentravox::soundbackend
