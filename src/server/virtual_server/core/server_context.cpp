/*
 * Sets up the state of one virtual server and answers questions about it from the tree and the
 * clock. The ID lists are copies, so a loop over one survives changes to the tree, but each ID
 * must be looked up again.
 */
#include "server/virtual_server/core/server_context.hpp"

#include <atomic>
#include <chrono>
#include <utility>

#include "common/time/custom_timing.hpp"

namespace com::zentravox::server {

std::uint64_t Client_Session::next_login() {
    static std::atomic<std::uint64_t> count = 0;
    // Atomic, because servers with different locks share the count. The first login gets 1.
    return ++count;
}

// Members are initialised in the order of their declaration, not of this list. `voice` is declared
// before `transport`, so it reads `udp` before that is moved from; `udp` must not be null.
Server_Context::Server_Context(const Server_Services& lent, std::uint64_t serverID, Variables& record,
                               std::uint16_t udp_port, std::unique_ptr<net::Server_Transport> udp)
    : services(lent),
      id(serverID),
      port(udp_port),
      logger{"VirtualServerBase", serverID},
      voice(serverID, udp->transmission(), lent.clock),
      properties(record),
      transport(std::move(udp)),
      start_time(lent.clock.now()) {
    clear_tree();
}

std::uint64_t Server_Context::now() const {
    return steady_milliseconds(services.clock);
}

std::uint64_t Server_Context::uptime() const {
    // Whole seconds, rounded down: 59.9 seconds give 59.
    return static_cast<std::uint64_t>((services.clock.now() - start_time) / std::chrono::seconds(1));
}

std::vector<ClientID> Server_Context::client_ids() const {
    std::vector<ClientID> ids;
    tree->getClientList(ids);
    return ids;
}

std::vector<ChannelID> Server_Context::channel_ids() const {
    std::vector<ChannelID> ids;
    tree->getUnsortedChannelList(ids);
    return ids;
}

// These pointers last only as long as their channels, so don't keep them across a call to the
// host.
std::vector<const Channel*> Server_Context::channels() const {
    const auto all = tree->getUnsortedChannelPtrList();
    return {all.begin(), all.end()};
}

void Server_Context::updateOnlineCounters() {
    properties.setVariableAsUInt64(VIRTUALSERVER_CLIENTSONLINE, tree->getClientCount());
    properties.setVariableAsUInt64(VIRTUALSERVER_CHANNELSONLINE, tree->getChannelCount());
    properties.setVariableAsUInt64(VIRTUALSERVER_UPTIME, uptime());
}

void Server_Context::clear_tree() {
    Error cannot_fail;
    // `emplace` destroys the old tree, and with it every client and channel that a pointer may
    // still refer to.
    tree.emplace(id, std::span<const ZVXChannelCreationParams>(), cannot_fail, services.clock);
}

} // namespace com::zentravox::server
