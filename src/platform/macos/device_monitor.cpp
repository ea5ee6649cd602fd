#include "platform/macos/device_monitor.hpp"

#include <utility>

namespace com::zentravox::audio {
namespace {

void announce_changes(const Host& host, const DeviceScan& before, const DeviceScan& now, Per_Direction<bool> forced) {
    for (const Device_Type type : both_device_types) {
        if (forced[type] || now[type].default_uid != before[type].default_uid) {
            host.notify(NOTIFY_DEVICESTATECHANGED, default_device_ids[type], DEVICESTATE_NEED_REOPEN);
        }
    }
    for (const Device_Type type : both_device_types) {
        for (const auto& [uid, name] : now[type].names) {
            if (!before[type].names.contains(uid)) host.announce_added(type, uid);
        }
        for (const auto& [uid, name] : before[type].names) {
            if (!now[type].names.contains(uid)) host.announce_removed(type, uid);
        }
    }
}

} // namespace

Device_Monitor::Device_Monitor(const Host& host, DeviceScan first_scan, std::chrono::milliseconds period)
    : m_host(host),
      m_lists(std::move(first_scan)),
      m_thread([this, period](const std::stop_token& stop) { default_device_monitor(stop, period); }) {}

Device_List Device_Monitor::devices(Device_Type type) const {
    const std::lock_guard lock(m_mutex);
    return m_lists[type];
}

void Device_Monitor::force_default_notify(Device_Type type) {
    const std::lock_guard lock(m_mutex);
    m_forced[type] = true;
}

void Device_Monitor::default_device_monitor(const std::stop_token& stop, std::chrono::milliseconds period) {
    const auto stopped_within_period = [&] {
        std::unique_lock lock(m_mutex);
        return m_DeviceListSignal.wait_for(lock, stop, period, [&] { return stop.stop_requested(); });
    };
    while (!stopped_within_period()) {
        try {
            if (const auto scan = enumerate_devices()) adopt(*scan);
        } catch (...) {
            m_host.message(MESSAGELEVEL_WARNING, "caught exception during coreaudio device change callbacks");
        }
    }
}

void Device_Monitor::adopt(const DeviceScan& scan) {
    std::unique_lock lock(m_mutex);
    const DeviceScan before = std::exchange(m_lists, scan);
    const auto forced = std::exchange(m_forced, {});
    lock.unlock(); // The host answers a notification by asking for the lists.
    announce_changes(m_host, before, scan, forced);
}

} // namespace com::zentravox::audio
