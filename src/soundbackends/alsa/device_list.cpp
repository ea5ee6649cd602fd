#include "soundbackends/alsa/device_list.hpp"

#include <system_error>
#include <utility>

#include "soundbackends/alsa/threads.hpp"

namespace com::zentravox::soundbackend::alsa {

Device_List::Device_List(const Host& host, std::chrono::milliseconds rescan_period) : m_host(host), m_lists(scan()) {
    try {
        m_thread = std::jthread([this, rescan_period](const std::stop_token& stop) { watch(stop, rescan_period); });
    } catch (const std::system_error&) {
        m_host.error("pthread_create failed");
        throw;
    }
}

Device_Names Device_List::devices(zvxsoundbackend_deviceType type) const {
    const std::lock_guard lock(m_mutex);
    return type == DEVICETYPE_PLAYBACK ? m_lists.playback : m_lists.capture;
}

Device_List::Lists Device_List::scan() const {
    return {scan_cards(DEVICETYPE_PLAYBACK, m_host), scan_cards(DEVICETYPE_CAPTURE, m_host)};
}

void Device_List::watch(const std::stop_token& stop, std::chrono::milliseconds period) {
    block_sigpipe_on_this_thread();
    const auto stopped_meanwhile = [&] {
        std::unique_lock lock(m_mutex);
        return m_DeviceListSignal.wait_for(lock, stop, period, [&] { return stop.stop_requested(); });
    };
    while (!stopped_meanwhile()) {
        try {
            rescan();
        } catch (const std::bad_alloc&) {
            // The lists stay as they are until the next scan.
        }
    }
}

void Device_List::rescan() {
    const Lists now = scan();
    std::unique_lock lock(m_mutex);
    const Lists before = std::exchange(m_lists, now);
    lock.unlock();
    announce(DEVICETYPE_PLAYBACK, before.playback, now.playback);
    announce(DEVICETYPE_CAPTURE, before.capture, now.capture);
}

void Device_List::announce(zvxsoundbackend_deviceType type, const Device_Names& before, const Device_Names& now) const {
    for (const auto& [id, name] : now) {
        if (!before.contains(id)) m_host.announce_added(type, id);
    }
    for (const auto& [id, name] : before) {
        if (!now.contains(id)) m_host.announce_removed(type, id);
    }
}

} // namespace com::zentravox::soundbackend::alsa
