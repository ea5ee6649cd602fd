#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/macos/device_base.hpp"
#include "platform/macos/device_monitor.hpp"
#include "platform/macos/dsp_lock.hpp"
#include "platform/macos/event_thread.hpp"

namespace com::zentravox::audio {

/// What the open devices use of their backend, which outlives them.
struct Device_Services {
    const Host& host;
    DSP_Lock& dsp;
    Device_Monitor& monitor;
    EventThread& events;
};

/// One opening of a device. All but its callbacks, and its destruction too, run under the processing lock.
/// Once it has been stopped, or its format has changed, it stays silent for good.
class DeviceContext : public DeviceBase {
public:
    virtual ~DeviceContext() = default;

    virtual bool open() = 0;
    virtual bool start();
    virtual bool stop();

    std::uint32_t context_id() const { return m_context_id; }

protected:
    /// What an I/O callback answers while the device is inert.
    static constexpr OSStatus declined = -1;

    DeviceContext(const Device_Services& services, Device_Type type, std::string id, std::uint32_t context_id);

    bool open_unit() { return open_audio_unit(&stream_format_listener, this); }

    /// Each subclass's destructor begins with this, because the callbacks use its members.
    void shut_down();

    bool is_inert() const { return m_stopping || m_format_changed; }

    const Device_Services m_services;

private:
    static void stream_format_listener(void* self, AudioUnit, AudioUnitPropertyID property, AudioUnitScope,
                                       AudioUnitElement) noexcept;

    const std::uint32_t m_context_id;
    bool m_running = false;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_format_changed = false;
};

} // namespace com::zentravox::audio
