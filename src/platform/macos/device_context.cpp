#include "platform/macos/device_context.hpp"

#include <utility>

namespace com::zentravox::audio {

DeviceContext::DeviceContext(const Device_Services& services, Device_Type type, std::string id,
                             std::uint32_t context_id)
    : DeviceBase(services.host, type, std::move(id)), m_services(services), m_context_id(context_id) {}

bool DeviceContext::start() {
    if (!succeeded(m_host, "AudioOutputUnitStart", AudioOutputUnitStart(unit()))) return false;
    m_running = true;
    return true;
}

bool DeviceContext::stop() {
    if (!m_running) return true;
    m_stopping = true;
    m_running = !succeeded(m_host, "AudioOutputUnitStop", AudioOutputUnitStop(unit()));
    return !m_running;
}

void DeviceContext::shut_down() {
    DeviceContext::stop();
    dispose_unit();
}

void DeviceContext::stream_format_listener(void* self, AudioUnit, AudioUnitPropertyID property, AudioUnitScope,
                                           AudioUnitElement) noexcept {
    auto& device = *static_cast<DeviceContext*>(self);
    if (property != kAudioUnitProperty_StreamFormat || device.m_format_changed.exchange(true)) return;
    if (device.id() == default_device_ids[device.m_type]) {
        // The default may have changed as well, and the monitor makes one reopening of the two.
        device.m_services.monitor.force_default_notify(device.m_type);
    } else {
        device.m_services.events.post(StreamFormatChangedCallback{device.id()});
    }
}

} // namespace com::zentravox::audio
