/*
 * Keeps a set of raw pointers to living connections and replaces their deletion with an orderly
 * end. The deleter made in adopt leads to dispose_connection and from there, at once or after a
 * TLS shutdown, to after_shutdown, which removes and deletes.
 */
#include "http/transport/connection_tracker.hpp"

#include <chrono>
#include <functional>

namespace com::zentravox::http {
namespace {

constexpr std::chrono::seconds time_to_finish{2};
constexpr std::chrono::seconds time_to_abort{1};

} // namespace

std::shared_ptr<HttpConnection> BoostConnectionTracker::adopt(std::unique_ptr<BoostHttpConnectionHTTPS> connection) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_accepting) return nullptr;
        m_connections.insert(connection.get());
    }
    // Made outside the lock, since a failing constructor calls the deleter, which locks the mutex.
    // The deleter also keeps the tracker alive.
    return {connection.release(), std::bind_front(&BoostConnectionTracker::dispose_connection, shared_from_this())};
}

void BoostConnectionTracker::shutdown(bool wait) {
    const auto all_gone = [this] { return m_connections.empty(); };
    std::unique_lock lock(m_mutex);
    m_accepting = false;
    if (wait) m_condition.wait_for(lock, time_to_finish, all_gone);
    // The pointers are valid here, because after_shutdown erases and deletes under the same lock.
    for (auto* connection : m_connections) connection->close();
    if (wait) m_condition.wait_for(lock, time_to_abort, all_gone);
}

void BoostConnectionTracker::dispose_connection(BoostHttpConnectionHTTPS* connection) {
    if (!connection->is_done_and_open() || !connection->is_encrypted()) return after_shutdown(connection);

    // Owned by the completion, the connection is deleted even if the I/O context never runs that.
    const std::shared_ptr<HttpConnection> closing(
        connection, std::bind_front(&BoostConnectionTracker::after_shutdown, shared_from_this()));
    closing->async_shutdown(HttpConnection::ShutdownType::both, [closing](const IOResult&) {});
}

void BoostConnectionTracker::after_shutdown(BoostHttpConnectionHTTPS* connection) {
    const std::lock_guard lock(m_mutex);
    m_connections.erase(connection);
    delete connection;
    if (m_connections.empty()) m_condition.notify_all();
}

} // namespace com::zentravox::http
