/*
 * Creates, finds and removes connection handlers, and picks the thread on which each is destroyed.
 * The map holds shared entries and find hands out pointers that share them, so an entry ends when
 * the map and the last user have let go. Its destructor then destroys the handler on the spot, if
 * it runs on the thread noted as remover, or else posts it to the I/O context. m_alive counts
 * handlers until they are destroyed, and clear waits for it to reach 0.
 */
#include "client/api/handler_registry.hpp"

#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "client/api/client_lib_private.hpp"
#include "client/api/loggers.hpp"

namespace com::zentravox::client {

/// Owns a handler, and chooses the thread that destroys it.
class Handler_Registry::Entry {
public:
    Entry(Handler_Registry& registry, std::unique_ptr<ServerConnectionHandler> handler)
        : m_io(registry.m_services.io_context), m_handler(handler.release(), Destroy{&registry}) {
        const std::lock_guard lock(registry.m_mutex);
        ++registry.m_alive;
    }

    ~Entry() {
        // A default thread ID equals that of no running thread, so an entry without note_removal
        // is posted. On return from here, m_handler's deleter runs on this thread.
        if (std::this_thread::get_id() == m_remover) return;
        try {
            boost::asio::post(m_io, [handler = std::move(m_handler)] {});
        } catch (const std::bad_alloc&) {
            // The handler has gone with the function that could not be posted.
        }
    }

    ServerConnectionHandler* handler() const { return m_handler.get(); }
    void note_removal() { m_remover = std::this_thread::get_id(); }

private:
    struct Destroy {
        Handler_Registry* registry;

        void operator()(ServerConnectionHandler* handler) const {
            delete handler;
            // Counted after the delete, so that clear cannot wake while a destructor still runs.
            registry->count_destroyed();
        }
    };

    boost::asio::io_context& m_io;
    std::unique_ptr<ServerConnectionHandler, Destroy> m_handler;
    std::thread::id m_remover;
};

Error Handler_Registry::spawn(int local_port, std::uint64_t& id) {
    const std::uint64_t scHandlerID = take_id();
    Error error;
    auto handler = std::make_unique<ServerConnectionHandler>(scHandlerID, m_services, local_port, error);
    if (error) return error;
    const auto entry = std::make_shared<Entry>(*this, std::move(handler));

    const std::lock_guard lock(m_mutex);
    ZVX_ASSERT(!m_ServerConnectionHandlerMap.contains(scHandlerID), export_logger.name, {}, scHandlerID);
    m_ServerConnectionHandlerMap.emplace(scHandlerID, entry);
    id = scHandlerID;
    return Error::ok;
}

Error Handler_Registry::remove(std::uint64_t id) {
    std::unique_lock lock(m_mutex);
    const auto removed = m_ServerConnectionHandlerMap.extract(id);
    // The lock must be free before `removed` ends: the deleter may run right here, and takes
    // m_mutex in count_destroyed.
    lock.unlock();
    if (!removed) return Error::invalid_server_connection_handler_id;
    // A call from inside the library's work, such as a callback that edits the handler's sound, may still be inside
    // the handler: it goes on the I/O thread, once that work lets go of it.
    if (!ClientLibPrivate::Call::is_nested()) removed.mapped()->note_removal();
    return Error::ok;
}

void Handler_Registry::clear() {
    std::unique_lock lock(m_mutex);
    auto removed = std::exchange(m_ServerConnectionHandlerMap, {});
    lock.unlock();
    for (const auto& [id, entry] : removed) entry->note_removal();
    removed.clear();

    lock.lock();
    // Handlers that were still in use elsewhere are destroyed by the I/O context, so it must keep
    // running until this wait ends.
    m_destroyed.wait(lock, [this] { return m_alive == 0; });
}

Handler_Registry::Handler Handler_Registry::find(std::uint64_t id) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_ServerConnectionHandlerMap.find(id);
    // Shares ownership of the entry but points to the handler, so that the last user's release
    // runs the entry's destructor.
    return found == m_ServerConnectionHandlerMap.end() ? nullptr : Handler(found->second, found->second->handler());
}

std::vector<std::uint64_t> Handler_Registry::ids() const {
    std::vector<std::uint64_t> ids;
    const std::lock_guard lock(m_mutex);
    for (const auto& [id, entry] : m_ServerConnectionHandlerMap) ids.push_back(id);
    return ids;
}

std::uint64_t Handler_Registry::take_id() {
    const std::lock_guard lock(m_mutex);
    return m_next_id++;
}

void Handler_Registry::count_destroyed() {
    const std::lock_guard lock(m_mutex);
    --m_alive;
    // Notified under the lock: the registry may be gone once clear returns, and the waiter cannot
    // return before this lock is free.
    m_destroyed.notify_all();
}

} // namespace com::zentravox::client
