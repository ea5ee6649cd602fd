/*
 * Keeps the running servers in a map, while the status registry tells which IDs are taken. An ID
 * is reserved before its server exists, and the server is added once it has started. `begin_stop`
 * takes it out of the map, though its ID stays taken until its status is erased.
 */
#include "server/manager/server_registry.hpp"

#include <chrono>
#include <mutex>
#include <utility>

#include "common/threads/thread_helper.hpp"
#include "server/virtual_server/status_registry.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::server {
namespace {

bool is_taken(std::uint64_t serverID) {
    return VirtualServerStatus::get(serverID) != VirtualServerStatus::unknown;
}

bool is_over(const Server_Registry::Stop& stop) {
    return stop.wait_for(std::chrono::seconds::zero()) == std::future_status::ready;
}

} // namespace

// Check and claim share one exclusive lock, so two callers cannot get the same ID. With
// `m_last_id` at 0 and IDs 1 and 2 taken, a request for 0 gets 3.
Error Server_Registry::reserve(std::uint64_t& serverID) {
    const std::lock_guard lock(m_mutex);
    if (serverID != 0 && is_taken(serverID)) return Error::invalid_server_id;
    while (serverID == 0) {
        if (!is_taken(++m_last_id)) serverID = m_last_id;
    }
    VirtualServerStatus::set(serverID, VirtualServerStatus::booting_up);
    return Error::ok;
}

bool Server_Registry::add(std::shared_ptr<VirtualServerBase> server) {
    // Asked before locking, since no server may be called under the registry's lock.
    const std::uint64_t serverID = server->getServerID();
    const std::lock_guard lock(m_mutex);
    if (!m_closed) m_servers.emplace(serverID, std::move(server));
    return !m_closed;
}

std::shared_ptr<VirtualServerBase> Server_Registry::findServer(std::uint64_t serverID) const {
    const std::shared_lock lock(m_mutex);
    const auto found = m_servers.find(serverID);
    return found != m_servers.end() ? found->second : nullptr;
}

std::vector<std::uint64_t> Server_Registry::getServerList() const {
    const std::shared_lock lock(m_mutex);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, server] : m_servers) ids.push_back(id);
    return ids;
}

Server_Registry::Stop Server_Registry::begin_stop(std::uint64_t serverID, std::string message) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_servers.find(serverID);
    if (found == m_servers.end()) return {};

    // Only finished stops are dropped: letting go of the last future of a running `std::async`
    // task would block here, under the lock.
    std::erase_if(m_stops, is_over);
    // Room is made before the thread starts, so that storing its future cannot fail for want of
    // memory.
    m_stops.reserve(m_stops.size() + 1);
    m_stops.push_back(std::async(std::launch::async, [server = found->second, message = std::move(message)]() mutable {
        ThreadHelper::setThreadName("zvx stop");
        // Moves the task's reference into a temporary, so that a future kept in `m_stops` does not
        // keep the server alive.
        std::exchange(server, nullptr)->stop(message);
    }));
    m_servers.erase(found);
    return m_stops.back();
}

void Server_Registry::close() {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
}

void Server_Registry::wait_for_stops() const {
    std::shared_lock lock(m_mutex);
    // Waits on a copy without the lock, so other calls can go on. Stops that begin later are not
    // in it.
    const auto stops = m_stops;
    lock.unlock();
    for (const Stop& stop : stops) stop.wait();
}

} // namespace com::zentravox::server
