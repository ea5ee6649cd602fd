/*
 * Counts nested holds and runs the hook while the depth is still 1, so that a lock taken inside
 * the hook does not start it again.
 */
#include "server/virtual_server/core/server_lock.hpp"

namespace com::zentravox::server {

void ServerLock::lock() {
    m_mutex.lock();
    ++m_depth;
}

void ServerLock::unlock() {
    if (m_depth == 1) m_before_release();
    --m_depth;
    m_mutex.unlock();
}

} // namespace com::zentravox::server
