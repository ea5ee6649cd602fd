#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/macos/device_scan.hpp"
#include "platform/macos/reports.hpp"

namespace com::zentravox::audio {

/// Keeps the lists of devices, and tells the host from a thread of its own how they and the defaults change.
class Device_Monitor {
public:
    /// @throws std::system_error if the thread does not start.
    Device_Monitor(const Host& host, DeviceScan first_scan, std::chrono::milliseconds period);

    Device_List devices(Device_Type type) const;

    /// Makes the next cycle ask for the pseudo default device to be reopened.
    void force_default_notify(Device_Type type);

private:
    void default_device_monitor(const std::stop_token& stop, std::chrono::milliseconds period);
    void adopt(const DeviceScan& scan);

    const Host& m_host;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_DeviceListSignal;
    DeviceScan m_lists;
    Per_Direction<bool> m_forced;

    std::jthread m_thread;
};

} // namespace com::zentravox::audio
