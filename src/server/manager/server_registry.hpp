#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "common/errors/error.hpp"
#include "server/virtual_server/hooks/server_lookup.hpp"

namespace com::zentravox::server {

/// The virtual servers by ID, from the choice of the ID to the end of their stop. Any thread may call it.
///
/// Its lock is taken under the servers' locks, so it calls no server while holding it.
class Server_Registry final : public Server_Lookup {
public:
    /// Ready once the server has stopped.
    using Stop = std::shared_future<void>;

    /// Takes an ID, or the next free one for 0, by giving it the status "booting up". It is free again when its status
    /// is erased, as a server's stop does.
    /// @return `invalid_server_id` if it is taken.
    Error reserve(std::uint64_t& serverID);

    /// False once the registry is closed.
    bool add(std::shared_ptr<VirtualServerBase> server);

    std::shared_ptr<VirtualServerBase> findServer(std::uint64_t serverID) const override;

    /// Ascending.
    std::vector<std::uint64_t> getServerList() const;

    /// Takes a server out and stops it on a thread of its own, because a stop waits for the very threads from whose
    /// callbacks it may be asked for. The result is not valid if no such server runs.
    Stop begin_stop(std::uint64_t serverID, std::string message);

    /// Admits no more servers.
    void close();

    /// For every stop that has begun.
    void wait_for_stops() const;

private:
    mutable std::shared_mutex m_mutex;
    std::map<std::uint64_t, std::shared_ptr<VirtualServerBase>> m_servers;
    std::vector<Stop> m_stops;
    std::uint64_t m_last_id = 0;
    bool m_closed = false;
};

} // namespace com::zentravox::server
