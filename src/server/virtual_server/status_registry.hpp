#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

/// The phase of life of every virtual server of the process. Any thread may call these.
namespace com::zentravox::server::VirtualServerStatus {

enum Status : int { unknown, shutting_down, online, online_virtual, booting_up, deploy_running };

void set(std::uint64_t serverID, Status status);
void erase(std::uint64_t serverID);

/// `unknown` for a server that has no entry.
Status get(std::uint64_t serverID);
bool isOnline(std::uint64_t serverID);
std::string_view toString(std::uint64_t serverID);

/// These answer false when the time runs out first. A server that has no entry satisfies both.
bool waitUntilGone(std::uint64_t serverID, std::chrono::milliseconds timeout);
bool waitForStatus(std::uint64_t serverID, Status status, std::chrono::milliseconds timeout);

void waitUntilEmpty();

} // namespace com::zentravox::server::VirtualServerStatus
