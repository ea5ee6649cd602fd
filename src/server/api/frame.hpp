#pragma once

#include <cstdint>
#include <mutex>

#include <zentravox/server.h>

#include "common/c_api/boundary.hpp"
#include "common/c_api/host_memory.hpp"
#include "server/api/loggers.hpp"
#include "server/api/server_lib_private.hpp"
#include "server/host/host_call.hpp"

// The frames in which the exports run. Each adds one check to the one before it, and none lets an exception out.
// A body returns an `Error`.

namespace com::zentravox::server::api {

using namespace c_api;

/// For an export that needs no running library.
unsigned standalone(Arguments arguments, auto body) noexcept {
    return guarded(export_logger, arguments, body);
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
        // It may have been stopped while this thread waited.
        return manager.findServer(serverID) == server ? body(*server) : Error::invalid_server_id;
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
