#pragma once

#include <zentravox/server_callbacks.h>

#include "base/scope_exit.hpp"

// Every call into the host goes through here. The library must know when it is called back from one, because it
// cannot wait for its own threads there.

namespace com::zentravox::server {

namespace detail {
inline constinit thread_local unsigned host_call_depth = 0;
}

inline bool is_in_host_call() {
    return detail::host_call_depth != 0;
}

/// Calls a callback that is set.
auto call_host(auto* callback, auto... arguments) {
    ++detail::host_call_depth;
    const Scope_Exit leave([] { --detail::host_call_depth; });
    return callback(arguments...);
}

/// Calls a callback, if it is set.
void notify_host(auto* callback, auto... arguments) {
    if (callback) call_host(callback, arguments...);
}

/// What to give a lower room that takes a callback as a bare function. Null if the host has not set it.
template <auto member>
auto host_function(const ServerLibFunctions& functions) {
    static auto callback = functions.*member;
    callback = functions.*member;
    const decltype(callback) relay = [](auto... arguments) { call_host(callback, arguments...); };
    return callback ? relay : nullptr;
}

} // namespace com::zentravox::server
