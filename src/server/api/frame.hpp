#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <new>

#include <zentravox/server.h>

#include "server/api/loggers.hpp"
#include "server/api/server_lib_private.hpp"
#include "server/host/host_call.hpp"

// The frames in which the exports run. Each adds one check to the one before it, and none lets an exception out.
// A body returns an `Error`.

namespace com::zentravox::server::api {

/// Whether an export's arguments are acceptable.
struct Arguments {
    bool valid = true;
};

/// Pointers that must not be null, and conditions that must hold.
Arguments required(const auto&... conditions) {
    return {(static_cast<bool>(conditions) && ...)};
}

/// For an export that needs no running library.
unsigned standalone(Arguments arguments, auto body) noexcept {
    try {
        return (arguments.valid ? body() : Error::invalid_parameter).code();
    } catch (const std::bad_alloc&) {
        return ERROR_out_of_memory;
    } catch (const std::exception& failure) {
        export_logger.error("serverlib function failed: ", failure.what());
    } catch (...) {
        export_logger.error("serverlib function failed");
    }
    return ERROR_undefined_error;
}

unsigned with_manager(Arguments arguments, auto body) noexcept {
    return standalone({}, [&]() -> Error {
        if (ServerLibPrivate* library = ServerLibPrivate::instance()) {
            return arguments.valid ? body(library->manager()) : Error::invalid_parameter;
        }
        // The logging callback runs during start-up, and would be called with its own warning without end.
        if (!is_in_host_call()) export_logger.warning("calling serverlib functions on uninitialized serverLib");
        return Error::server_library_not_initialized;
    });
}

/// This and the following hold the server's lock.
unsigned with_server(std::uint64_t serverID, Arguments arguments, auto body) noexcept {
    return with_manager(arguments, [&](VirtualServerManager& manager) -> Error {
        const auto server = manager.findServer(serverID);
        if (!server) return Error::invalid_server_id;
        const std::lock_guard lock(server->lock());
        return body(*server);
    });
}

unsigned with_client(std::uint64_t serverID, ClientID clientID, Arguments arguments, auto body) noexcept {
    return with_server(serverID, arguments, [&](VirtualServerBase& server) -> Error {
        const Client* client = server.getClient(clientID);
        return client ? body(*client) : Error::invalid_client_id;
    });
}

unsigned with_channel(std::uint64_t serverID, ChannelID channelID, Arguments arguments, auto body) noexcept {
    return with_server(serverID, arguments, [&](VirtualServerBase& server) -> Error {
        const Channel* channel = server.getChannel(channelID);
        return channel ? body(*channel) : Error::invalid_channel_id;
    });
}

} // namespace com::zentravox::server::api
