#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "soundbackends/directsound/device_context.hpp"
#include "soundbackends/directsound/device_inventory.hpp"

namespace com::zentravox::soundbackend::directsound {

/// The plug-in's background thread: it checks the devices once a second, and sees closed ones to their end.
class DeviceMonitor {
public:
    explicit DeviceMonitor(const Host& host);
    ~DeviceMonitor();

    Device_List devices(zvxsoundbackend_deviceType type) const { return m_inventory.devices(type); }

    /// Returns at once. The device starts no further callback.
    void close_later(std::unique_ptr<DeviceContext> context);

    /// Does the work on the calling thread, because ours may have failed, or be held up in a notification by the very
    /// caller.
    void wait_for_closed_devices();

private:
    void run();
    void close_queued_devices();

    const Host& m_host;
    Event m_wake;
    Device_Inventory m_inventory;

    std::mutex m_closing; ///< Held by whoever empties the queue, and taken before the queue's lock.

    std::mutex m_queue_mutex;
    std::deque<std::unique_ptr<DeviceContext>> m_close_queue; ///< Null for the one that is being closed.

    /// Not a stop token: with MinGW, the end of a stop callback can wait for ever.
    std::atomic<bool> m_stop_requested = false;
    std::thread m_thread;
};

} // namespace com::zentravox::soundbackend::directsound
