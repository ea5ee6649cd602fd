/*
 * Passes log lines to the host on the main thread. Other threads queue a task that shares
 * ownership of the `Line`, so a task that runs after the log object is gone still finds the mutex,
 * and no host to call.
 */
#include "soundbackends/coreaudio_ios/main_thread_log.hpp"

#include <atomic>
#include <mutex>
#include <optional>

#include "soundbackends/coreaudio_ios/platform.hpp"

namespace com::zentravox::soundbackend::ios {

struct Main_Thread_Log::Line {
    /// A failing I/O cycle logs fifty lines a second.
    static constexpr int most_queued = 1000;

    void deliver(zvxsoundbackend_messageLevel level, const std::string& text) {
        const std::lock_guard lock(mutex);
        if (host) host->message(level, text, ios_device.c_str());
    }

    std::atomic<int> queued = 0;
    // Recursive, so that a host that causes another line from within `message` does not block
    // itself.
    std::recursive_mutex mutex;
    std::optional<Host> host;
};

Main_Thread_Log::Main_Thread_Log(const Host& host) : m_line(std::make_shared<Line>()) {
    m_line->host = host;
}

void Main_Thread_Log::log(zvxsoundbackend_messageLevel level, std::string text) const {
    platform().is_main_thread() ? m_line->deliver(level, text) : queue(level, std::move(text));
}

void Main_Thread_Log::queue(zvxsoundbackend_messageLevel level, std::string text) const {
    // At fifty lines a second, the limit is reached after 1000 / 50 = 20 seconds in which the main
    // thread takes none.
    if (m_line->queued >= Line::most_queued) return;
    ++m_line->queued;
    platform().queue_on_main_thread([line = m_line, level, text = std::move(text)] {
        --line->queued;
        line->deliver(level, text);
    });
}

void Main_Thread_Log::detach() const {
    // Waits for a delivery that is under way on another thread.
    const std::lock_guard lock(m_line->mutex);
    m_line->host.reset();
}

} // namespace com::zentravox::soundbackend::ios
