#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "base/scope_exit.hpp"

namespace com::zentravox::server::webrtc {

/// Lets calls through to something that lives for a shorter time than its callers. They may nest, and run at once.
class Call_Gate {
public:
    /// Does nothing once the gate is closed.
    void pass(const auto& call) {
        if (!enter()) return;
        const Scope_Exit on_return([this] { leave(); });
        call();
    }

    /// Waits for the calls that are inside, so it must not come from one of them.
    void close() {
        std::unique_lock lock(m_mutex);
        m_is_closed = true;
        m_emptied.wait(lock, [this] { return m_inside == 0; });
    }

private:
    bool enter() {
        const std::lock_guard lock(m_mutex);
        if (!m_is_closed) ++m_inside;
        return !m_is_closed;
    }

    void leave() {
        const std::lock_guard lock(m_mutex);
        if (--m_inside == 0) m_emptied.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_emptied;
    std::size_t m_inside = 0;
    bool m_is_closed = false;
};

} // namespace com::zentravox::server::webrtc
