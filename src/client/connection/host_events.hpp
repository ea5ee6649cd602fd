#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include <zentravox/client_callbacks.h>

#include "common/threads/async_callbacks.hpp"

namespace com::zentravox::client {

/// What a callback gets in place of a text that does not exist.
inline constexpr const char* no_text = nullptr;

/// Tells the host what happened on one handler. It never waits, so it may be used under any lock.
///
/// A server can cause events faster than a host takes them, so those that wait have only so much room.
class Host_Events {
public:
    /// In bytes: some 250,000 events, which is several times the login to a server that has run out of client IDs.
    static constexpr std::size_t backlog_limit = 64 << 20;

    Host_Events(std::uint64_t handler_id, const ClientUIFunctions& host, GlobcalAsyncCallbacks& thread)
        : m_handler_id(handler_id), m_host(host), m_thread(thread) {}

    /// Posts a callback, if the host has set it, with the handler's ID before copies of the arguments. One that finds
    /// the backlog full is lost.
    template <class Callback, class... Arguments>
    void post(Callback ClientUIFunctions::*callback, const Arguments&... arguments) const {
        if (!(m_host.*callback)) return;
        auto room = reserve((bytes_per_event + ... + text_size(arguments)));
        if (!room) return;
        m_thread.post([room = std::move(room), call = GlobcalAsyncCallbacks::bound_call(m_host.*callback, m_handler_id,
                                                                                        arguments...)] { call(); });
    }

    /// The same for an event that the host waits for, and that no server can repeat at will.
    template <class Callback, class... Arguments>
    void post_without_fail(Callback ClientUIFunctions::*callback, const Arguments&... arguments) const {
        m_thread.post_call(m_host.*callback, m_handler_id, arguments...);
    }

    /// Whether an event was lost since the last call.
    bool take_overflow() const { return m_overflow.exchange(false); }

private:
    static constexpr std::size_t bytes_per_event = 256;

    static std::size_t text_size(const std::string& text) { return text.size(); }
    static std::size_t text_size(const char* text) { return text ? std::strlen(text) : 0; }
    template <class Number>
    requires std::is_arithmetic_v<Number> || std::is_enum_v<Number>
    static std::size_t text_size(Number) { return 0; }

    /// Room in the backlog for as long as the result lives, which may be longer than the handler; null without room.
    std::shared_ptr<void> reserve(std::size_t size) const {
        if (*m_backlog >= backlog_limit) {
            m_overflow = true;
            return nullptr;
        }
        *m_backlog += size;
        return {m_backlog.get(), [backlog = m_backlog, size](void*) { *backlog -= size; }};
    }

    const std::uint64_t m_handler_id;
    const ClientUIFunctions& m_host;
    GlobcalAsyncCallbacks& m_thread;
    const std::shared_ptr<std::atomic<std::size_t>> m_backlog = std::make_shared<std::atomic<std::size_t>>(0);
    mutable std::atomic<bool> m_overflow = false;
};

} // namespace com::zentravox::client
