#pragma once

#include <memory>
#include <string>

#include <zentravox/client_callbacks.h>

#include "client/api/handler_registry.hpp"

namespace com::zentravox::clientlib {
class FileManager;
}

namespace com::zentravox::client {

class Revoke_Lists;

/// All that the running library owns. The host starts and stops it while no other thread of its own calls; a callback
/// on one of the library's threads may call at any time.
class ClientLibPrivate {
public:
    struct Settings {
        ClientUIFunctions host;
        int log_sinks = LOG_SINK_NONE;
        std::string log_folder;
        std::string resources_folder;
    };

    /// The stay of one thread in an export. The library is not deleted under it.
    class Call {
    public:
        Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        ~Call();

        /// Null while the library is stopped or starting.
        ClientLibPrivate* library() const { return m_library; }

        /// Whether this thread's call may come from inside the library's own work: it runs on a thread of the
        /// library, in a callback within another call of this thread, or in one within a call that a sound
        /// backend makes on a thread of its own.
        static bool is_nested();

    private:
        ClientLibPrivate* m_library;
    };

    /// The library must be stopped, and stays so if this throws.
    static void start(const Settings& settings);

    /// `undefined_error` inside the library's work and inside a `Call`, which it would have to wait for.
    static Error stop();

    static bool is_running();

    static std::string getClientLibVersion();

    Handler_Registry::Handler getServerConnectionHandler(std::uint64_t id) const { return m_handlers.find(id); }

    Handler_Registry& handlers() { return m_handlers; }
    audio::I_Audio& audio();
    clientlib::FileManager& file_manager();
    Revoke_Lists& revoke_lists();
    zentravox3::zv_common::Background_Action_Observer& background_actions();

private:
    struct Parts;

    explicit ClientLibPrivate(const Settings& settings);
    ~ClientLibPrivate();

    const std::unique_ptr<Parts> m_parts;
    Handler_Registry m_handlers;
};

} // namespace com::zentravox::client
