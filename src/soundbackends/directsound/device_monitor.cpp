#include "soundbackends/directsound/device_monitor.hpp"

#include <versionhelpers.h>

#include <algorithm>
#include <chrono>

#include "soundbackends/directsound/com_apartment.hpp"

namespace com::zentravox::soundbackend::directsound {

DeviceMonitor::DeviceMonitor(const Host& host)
    : m_host(host),
      m_inventory(host, IsWindowsVistaOrGreater()),
      m_thread([this] { attempt(m_host, "", [this] { run(); }); }) {}

DeviceMonitor::~DeviceMonitor() {
    m_stop_requested = true;
    m_wake.set();
    m_thread.join();
}

void DeviceMonitor::close_later(std::unique_ptr<DeviceContext> context) {
    context->request_close();
    const std::lock_guard lock(m_queue_mutex);
    m_close_queue.push_back(std::move(context));
    m_wake.set();
}

void DeviceMonitor::wait_for_closed_devices() {
    if (const std::lock_guard lock(m_queue_mutex); m_close_queue.empty()) return;
    write_line(stderr, "Waiting for device to close");
    close_queued_devices();
}

void DeviceMonitor::run() {
    using namespace std::chrono;
    constexpr seconds check_period{1};

    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    const Com_Apartment apartment;
    if (!apartment.joined()) return;

    auto next_check = steady_clock::now() + check_period;
    for (;;) {
        m_wake.wait(std::max(ceil<milliseconds>(next_check - steady_clock::now()), 0ms).count());
        m_wake.reset();
        if (m_stop_requested) return;
        close_queued_devices();
        if (steady_clock::now() < next_check) continue;
        m_inventory.check();
        next_check = steady_clock::now() + check_period;
    }
}

void DeviceMonitor::close_queued_devices() {
    const std::lock_guard closing(m_closing);
    std::unique_lock lock(m_queue_mutex);
    while (!m_close_queue.empty()) {
        auto context = std::move(m_close_queue.front());
        lock.unlock();
        context.reset();
        lock.lock();
        m_close_queue.pop_front();
    }
}

} // namespace com::zentravox::soundbackend::directsound
