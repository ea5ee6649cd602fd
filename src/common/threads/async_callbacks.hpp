#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

#include "strings/string_ref.hpp"

namespace com::zentravox {

/// A text argument of a posted call: an owned copy, or the memory that the pointer was null.
class STR_OR_NULL {
public:
    STR_OR_NULL(const char* text) : m_text(text ? std::optional<std::string>(text) : std::nullopt) {}
    STR_OR_NULL(std::string text) : m_text(std::move(text)) {}
    STR_OR_NULL(StringRef text) : m_text(text) {}

    const char* c_str() const { return m_text ? m_text->c_str() : nullptr; }
    operator const char*() const { return c_str(); }

private:
    std::optional<std::string> m_text;
};

/// The thread on which the host hears of events: one call at a time, in the order of posting, so that no network or
/// timer thread ever waits for the host. Any thread may post; while it is stopped, calls are dropped.
class GlobcalAsyncCallbacks {
public:
    /// The client library's. Tests may make their own.
    static GlobcalAsyncCallbacks _globcalAsyncCallbacks;

    GlobcalAsyncCallbacks() = default;
    GlobcalAsyncCallbacks(const GlobcalAsyncCallbacks&) = delete;
    GlobcalAsyncCallbacks& operator=(const GlobcalAsyncCallbacks&) = delete;
    ~GlobcalAsyncCallbacks();

    /// Must not be running.
    void start();
    /// Waits for the call in progress and drops the rest. Must be running. Throws `std::system_error`, and changes
    /// nothing, when called from a callback.
    void stop();

    bool is_callback_thread() const;

    void post(std::function<void()> call);

    /// Posts a call of a host's function, unless that is null. Text arguments are copied.
    template <class... Parameters, class... Arguments>
    void post_call(void (*function)(Parameters...), Arguments&&... arguments) {
        if (function) post(bound_call(function, std::forward<Arguments>(arguments)...));
    }

    /// What `post_call` posts.
    template <class... Parameters, class... Arguments>
    static auto bound_call(void (*function)(Parameters...), Arguments&&... arguments) {
        return [function, copies = std::tuple<Stored<Parameters>...>(std::forward<Arguments>(arguments)...)] {
            std::apply(function, copies);
        };
    }

private:
    template <class Parameter>
    using Stored = std::conditional_t<std::is_same_v<Parameter, const char*>, STR_OR_NULL, Parameter>;

    void run();
    /// Waits for a call. An empty one means that it is time to stop.
    std::function<void()> next_call();

    std::thread m_Thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_calls;
    std::thread::id m_thread_id;
    bool m_running = false;
};

} // namespace com::zentravox
