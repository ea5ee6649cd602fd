#include "http/core/connection_lease.hpp"

#include <utility>

namespace com::zentravox::http {

using enum RequestResponseError;

void Connection_Lease::accept(const std::shared_ptr<HttpConnectionInfo>& info) {
    const std::lock_guard lock(m_mutex);
    if (!m_canceled) m_connection_info = info;
    m_waiting_for_connection = false;
}

std::shared_ptr<HttpConnection> Connection_Lease::connection() const {
    const std::lock_guard lock(m_mutex);
    return m_connection_info ? m_connection_info->connection : nullptr;
}

IOResult Connection_Lease::judge(const IOResult& result) {
    std::unique_lock lock(m_mutex);
    IOResult verdict = m_canceled ? CANCELED : result;
    lock.unlock();
    if (!verdict.ok()) release();
    return verdict;
}

bool Connection_Lease::retry_after(const IOResult& result) {
    constexpr std::uint32_t uses_once_connected = 2;
    if (result.error != IO_ERROR && result.error != SSL_ERROR) return false;

    std::shared_ptr<HttpConnectionInfo> released_after_the_lock;
    const std::lock_guard lock(m_mutex);
    if (m_canceled || m_retried || m_connection_info->connection->use_count() < uses_once_connected) return false;
    m_retried = true;
    m_waiting_for_connection = true;
    released_after_the_lock.swap(m_connection_info);
    return true;
}

void Connection_Lease::release() {
    std::shared_ptr<HttpConnectionInfo> released_after_the_lock;
    const std::lock_guard lock(m_mutex);
    released_after_the_lock.swap(m_connection_info);
}

bool Connection_Lease::cancel() {
    const std::lock_guard lock(m_mutex);
    if (std::exchange(m_canceled, true)) return false;
    if (m_connection_info) m_connection_info->connection->cancel();
    m_canceled_while_waiting = m_waiting_for_connection;
    return m_canceled_while_waiting;
}

bool Connection_Lease::canceled_while_waiting() const {
    const std::lock_guard lock(m_mutex);
    return m_canceled_while_waiting;
}

} // namespace com::zentravox::http
