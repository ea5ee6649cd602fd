#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "soundbackends/alsa/card_scan.hpp"

namespace com::zentravox::soundbackend::alsa {

/// The sound cards' devices. ALSA announces no changes, so a thread looks for them and tells the host.
class Device_List {
public:
    /// Scans once without announcing anything. Throws if the thread cannot be started.
    explicit Device_List(const Host& host, std::chrono::milliseconds rescan_period = std::chrono::seconds(2));

    Device_Names devices(zvxsoundbackend_deviceType type) const;

private:
    struct Lists {
        Device_Names playback;
        Device_Names capture;
    };

    Lists scan() const;
    void watch(const std::stop_token& stop, std::chrono::milliseconds period);
    void rescan();
    void announce(zvxsoundbackend_deviceType type, const Device_Names& before, const Device_Names& now) const;

    const Host& m_host;

    /// Never held while the host is told of a change: it will ask for the list.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_DeviceListSignal;
    Lists m_lists;

    std::jthread m_thread;
};

} // namespace com::zentravox::soundbackend::alsa
