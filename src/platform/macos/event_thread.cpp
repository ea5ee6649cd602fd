#include "platform/macos/event_thread.hpp"

#include <chrono>
#include <utility>

#include "platform/macos/device_scan.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::chrono::milliseconds rescan_pause{100};

} // namespace

EventThread::EventThread(const Host& host) : m_host(host), m_thread(std::bind_front(&EventThread::run, this)) {}

void EventThread::post(Event event) {
    const std::lock_guard lock(m_mutex);
    m_Event.push_back(std::move(event));
    m_posted.notify_one();
}

void EventThread::run(const std::stop_token& stop) {
    raise_thread_priority(m_host);
    while (const Event event = next_event(stop)) {
        try {
            event(m_host, stop);
        } catch (...) {
            m_host.message(MESSAGELEVEL_WARNING, "exception caught while doing EventThread callback");
        }
    }
}

EventThread::Event EventThread::next_event(const std::stop_token& stop) {
    std::unique_lock lock(m_mutex);
    m_posted.wait(lock, stop, [this] { return !m_Event.empty(); });
    if (stop.stop_requested()) return {};
    Event event = std::move(m_Event.front());
    m_Event.pop_front();
    return event;
}

void StreamFormatChangedCallback::operator()(const Host& host, const std::stop_token& stop) const {
    while (!enumerate_devices()) {
        std::this_thread::sleep_for(rescan_pause);
        if (stop.stop_requested()) return;
    }
    host.notify(NOTIFY_DEVICESTATECHANGED, device_id, DEVICESTATE_NEED_REOPEN);
}

} // namespace com::zentravox::audio
