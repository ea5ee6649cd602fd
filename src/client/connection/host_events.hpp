#pragma once

#include <cstdint>
#include <utility>

#include <zentravox/client_callbacks.h>

#include "common/threads/async_callbacks.hpp"

namespace com::zentravox::client {

/// What a callback gets in place of a text that does not exist.
inline constexpr const char* no_text = nullptr;

/// Tells the host what happened on one handler. It never waits, so it may be used under any lock.
class Host_Events {
public:
    Host_Events(std::uint64_t handler_id, const ClientUIFunctions& host, GlobcalAsyncCallbacks& thread)
        : m_handler_id(handler_id), m_host(host), m_thread(thread) {}

    /// Posts a callback, if the host has set it, with the handler's ID before copies of the arguments.
    template <class Callback, class... Arguments>
    void post(Callback ClientUIFunctions::*callback, Arguments&&... arguments) const {
        m_thread.post_call(m_host.*callback, m_handler_id, std::forward<Arguments>(arguments)...);
    }

private:
    const std::uint64_t m_handler_id;
    const ClientUIFunctions& m_host;
    GlobcalAsyncCallbacks& m_thread;
};

} // namespace com::zentravox::client
