#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "client/connection/server_connection_handler.hpp"

namespace com::zentravox::client {

/// The connection handlers of the library, by their IDs. Any thread may use it.
///
/// A handler that is removed while others use it lives until they have let go of it. It is then destroyed on the
/// library's I/O thread: the last of them may be a callback on one of the threads that its destructor waits for. So
/// is one that a callback removes, which may run inside the handler's own work.
class Handler_Registry {
public:
    using Handler = std::shared_ptr<ServerConnectionHandler>;

    explicit Handler_Registry(const Connection_Services& services) : m_services(services) {}
    ~Handler_Registry() { clear(); }

    /// An attempt that fails spends an ID too.
    Error spawn(int local_port, std::uint64_t& id);
    Error remove(std::uint64_t id);

    /// Removes all, and waits until they are destroyed.
    void clear();

    /// Null for an ID that names none.
    Handler find(std::uint64_t id) const;

    /// In the order of their IDs.
    std::vector<std::uint64_t> ids() const;

private:
    class Entry;

    std::uint64_t take_id();
    void count_destroyed();

    const Connection_Services m_services;

    mutable std::mutex m_mutex; ///< Guards all that follows. Never held while a handler works.
    std::condition_variable m_destroyed;
    std::uint64_t m_next_id = 1;
    std::size_t m_alive = 0; ///< Counts removed handlers too.
    std::map<std::uint64_t, std::shared_ptr<Entry>> m_ServerConnectionHandlerMap;
};

} // namespace com::zentravox::client
