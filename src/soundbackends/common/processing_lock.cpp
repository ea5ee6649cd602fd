#include "soundbackends/common/processing_lock.hpp"

namespace com::zentravox::soundbackend {

bool Processing_Lock::try_lock() {
    const std::lock_guard lock(m_mutex);
    if (!m_queue.empty()) return false;
    m_queue.push_back(m_next_ticket++);
    return true;
}

void Processing_Lock::unlock() {
    const std::lock_guard lock(m_mutex);
    if (!m_queue.empty()) m_queue.erase(m_queue.begin());
    m_queue_changed.notify_all();
}

std::unique_lock<Processing_Lock> Processing_Lock::lock_unless_stopped(const std::stop_token& stop) {
    if (!acquire(stop)) return {};
    return {*this, std::adopt_lock};
}

bool Processing_Lock::acquire(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    const unsigned ticket = m_next_ticket++;
    m_queue.push_back(ticket);
    m_queue_changed.wait(lock, stop, [&] { return m_queue.front() == ticket; });
    if (!stop.stop_requested()) return true;
    std::erase(m_queue, ticket);
    m_queue_changed.notify_all();
    return false;
}

} // namespace com::zentravox::soundbackend
