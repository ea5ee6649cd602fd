#include "server/virtual_server/core/server_lock.hpp"

namespace com::zentravox::server {

void ServerLock::lock() {
    m_mutex.lock();
    if (m_depth++ == 0) m_holder = std::this_thread::get_id();
}

void ServerLock::unlock() {
    if (m_depth == 1) {
        m_before_release();
        m_holder = std::thread::id();
    }
    --m_depth;
    m_mutex.unlock();
}

} // namespace com::zentravox::server
