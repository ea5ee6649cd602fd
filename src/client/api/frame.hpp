#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <zentravox/client.h>

#include "client/api/client_lib_private.hpp"
#include "client/api/loggers.hpp"
#include "common/c_api/boundary.hpp"
#include "common/c_api/host_memory.hpp"

// The frames in which the exports run. Each adds one check to the one before it, and none lets an exception out.
// A body returns an `Error`.

namespace com::zentravox::client::api {

using namespace c_api;
using Handler = ServerConnectionHandler;

/// For an export that needs no running library.
unsigned standalone(Arguments arguments, auto body) noexcept {
    return guarded(export_logger, arguments, body);
}

/// @param handlerID  The log ID of the warning that the library does not run.
unsigned with_library(std::uint64_t handlerID, Arguments arguments, auto body) noexcept {
    return standalone({}, [&]() -> Error {
        if (const ClientLibPrivate::Call call; call.library()) {
            return arguments.valid ? body(*call.library()) : Error::invalid_parameter;
        }
        export_logger.with_id(handlerID).warning("calling clientlib functions on uninitialized clientLib");
        return Error::client_library_not_initialized;
    });
}

unsigned with_library(Arguments arguments, auto body) noexcept {
    return with_library(0, arguments, body);
}

/// Without the warning, for exports that a host calls blindly, as from a keyboard hook.
unsigned with_library_quietly(Arguments arguments, auto body) noexcept {
    if (!ClientLibPrivate::is_running()) return ERROR_client_library_not_initialized;
    return with_library(arguments, body);
}

/// Keeps the handler alive while the body runs.
unsigned with_library_and_handler(std::uint64_t handlerID, Arguments arguments, auto body) noexcept {
    return with_library(handlerID, {}, [&](ClientLibPrivate& library) -> Error {
        const auto handler = library.getServerConnectionHandler(handlerID);
        if (!handler) return Error::invalid_server_connection_handler_id;
        return arguments.valid ? body(library, *handler) : Error::invalid_parameter;
    });
}

unsigned with_handler(std::uint64_t handlerID, Arguments arguments, auto body) noexcept {
    return with_library_and_handler(handlerID, arguments,
                                    [&](ClientLibPrivate&, Handler& handler) { return body(handler); });
}

/// The export that is one operation of a handler, with the host's values as they are.
template <auto operation>
unsigned perform(std::uint64_t handlerID, Arguments arguments, auto... values) noexcept {
    return with_handler(handlerID, arguments, [&](Handler& handler) { return (handler.*operation)(values...); });
}

/// The same for an operation that has no result, or whose result is not the host's concern.
template <auto operation>
unsigned always_ok(std::uint64_t handlerID, auto... values) noexcept {
    return with_handler(handlerID, {}, [&](Handler& handler) {
        (handler.*operation)(values...);
        return Error::ok;
    });
}

/// The same for an operation that writes to its last parameter. A text or a list is handed out only on success.
template <auto operation, class Result>
unsigned query(std::uint64_t handlerID, Result* result, Arguments arguments, auto... values) noexcept {
    return with_handler(handlerID, required(result, arguments.valid), [&](Handler& handler) {
        if constexpr (std::is_pointer_v<Result>) {
            using Item = std::remove_pointer_t<Result>;
            std::conditional_t<std::is_same_v<Item, char>, std::string, std::vector<Item>> items;
            const Error error = (handler.*operation)(values..., items);
            return error ? error : hand_out(items, result);
        } else {
            return (handler.*operation)(values..., *result);
        }
    });
}

} // namespace com::zentravox::client::api
