/*
 * Keeps the statuses in one map behind one mutex, and wakes the waiting threads through a single
 * condition variable when the map changes. Readers copy a status out under the lock, so it can be
 * outdated once they have it.
 */
#include "server/virtual_server/status_registry.hpp"

#include <array>
#include <condition_variable>
#include <map>
#include <mutex>

namespace com::zentravox::server::VirtualServerStatus {
namespace {

// Indexed by the value of `Status`, so the texts must keep the order of the enumerators: `online`
// is 2 and gives "online".
constexpr std::array<std::string_view, deploy_running + 1> status_texts{
    "unknown", "shutting down", "online", "online virtual", "booting up", "deploy running",
};

struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::uint64_t, Status> statuses;

    // The caller must hold `mutex`.
    Status status_of(std::uint64_t serverID) const {
        const auto found = statuses.find(serverID);
        return found != statuses.end() ? found->second : unknown;
    }
};

// Not a function's static: those die in the reverse order of first use, before a host's own that stops the library.
Registry registry;

} // namespace

void set(std::uint64_t serverID, Status status) {
    const std::lock_guard lock(registry.mutex);
    registry.statuses[serverID] = status;
    // Wakes all, since the waiters share the variable but may wait for different servers.
    registry.changed.notify_all();
}

void erase(std::uint64_t serverID) {
    const std::lock_guard lock(registry.mutex);
    if (registry.statuses.erase(serverID) != 0) registry.changed.notify_all();
}

Status get(std::uint64_t serverID) {
    const std::lock_guard lock(registry.mutex);
    return registry.status_of(serverID);
}

bool isOnline(std::uint64_t serverID) {
    const Status status = get(serverID);
    return status == online || status == online_virtual;
}

std::string_view toString(std::uint64_t serverID) {
    const auto index = static_cast<std::size_t>(get(serverID));
    // A negative status has become a huge index by the cast, so it ends as "invalid" too.
    return index < status_texts.size() ? status_texts[index] : "invalid";
}

bool waitUntilGone(std::uint64_t serverID, std::chrono::milliseconds timeout) {
    return waitForStatus(serverID, unknown, timeout);
}

bool waitForStatus(std::uint64_t serverID, Status status, std::chrono::milliseconds timeout) {
    std::unique_lock lock(registry.mutex);
    return registry.changed.wait_for(lock, timeout, [&] {
        const Status present = registry.status_of(serverID);
        return present == unknown || present == status;
    });
}

void waitUntilEmpty() {
    std::unique_lock lock(registry.mutex);
    // Waits without a time limit for the entries to be erased. One that is merely set to `unknown`
    // still counts.
    registry.changed.wait(lock, [] { return registry.statuses.empty(); });
}

} // namespace com::zentravox::server::VirtualServerStatus
