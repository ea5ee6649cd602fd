#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/macos/reports.hpp"

namespace com::zentravox::audio {

/// Runs, in order, what must not run on Core Audio's threads. Its end drops the events that are still queued.
class EventThread {
public:
    using Event = std::function<void(const Host& host, const std::stop_token& stop)>;

    /// @throws std::system_error if the thread does not start.
    explicit EventThread(const Host& host);

    void post(Event event);

private:
    void run(const std::stop_token& stop);
    /// Waits for an event. An empty one means that it is time to stop.
    Event next_event(const std::stop_token& stop);

    const Host& m_host;

    std::mutex m_mutex;
    std::condition_variable_any m_posted;
    std::deque<Event> m_Event;

    std::jthread m_thread;
};

/// The event that asks the host to reopen a device, once the system has settled enough to list its devices.
struct StreamFormatChangedCallback {
    std::string device_id;

    void operator()(const Host& host, const std::stop_token& stop) const;
};

} // namespace com::zentravox::audio
