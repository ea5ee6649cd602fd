#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace com::zentravox::test {

/// How long a test waits for something that must happen. Only a failing test ever waits that long.
inline constexpr std::chrono::seconds patience{60};

/// Waits for a state that announces itself by no event.
template <class Condition>
[[nodiscard]] bool eventually(Condition holds) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// Carries events from any thread to the test's, in order.
template <class Event>
class Mailbox {
public:
    void post(Event event) {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_posted.notify_all();
    }

    /// The next event, or nothing if none comes.
    std::optional<Event> next() {
        std::unique_lock lock(m_mutex);
        if (!m_posted.wait_for(lock, patience, [this] { return !m_events.empty(); })) return std::nullopt;
        std::optional<Event> event = std::move(m_events.front());
        m_events.pop_front();
        return event;
    }

    bool empty() const {
        const std::lock_guard lock(m_mutex);
        return m_events.empty();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<Event> m_events;
};

} // namespace com::zentravox::test
