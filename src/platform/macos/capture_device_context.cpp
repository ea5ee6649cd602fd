#include "platform/macos/capture_device_context.hpp"

#include <cmath>
#include <utility>

namespace com::zentravox::audio {

CaptureDeviceContext::CaptureDeviceContext(const Device_Services& services, std::string id, std::uint32_t context_id,
                                           const Open_Devices<RenderDeviceContext>& playback_devices)
    : DeviceContext(services, DEVICETYPE_CAPTURE, std::move(id), context_id), m_playback_devices(playback_devices) {}

CaptureDeviceContext::~CaptureDeviceContext() {
    shut_down();
    m_services.dsp.withdraw(*this);
}

bool CaptureDeviceContext::open() {
    if (!open_unit()) return false;
    m_captured.reserve(samples_in(buffer_frames()));
    return succeeded(m_host, "AudioUnitSetProperty(kAudioOutputUnitProperty_SetInputCallback)",
                     set_property(kAudioOutputUnitProperty_SetInputCallback, kAudioUnitScope_Global, 0,
                                  AURenderCallbackStruct{&input_callback, this}));
}

bool CaptureDeviceContext::stop() {
    const bool stopped = DeviceContext::stop();
    m_services.dsp.withdraw(*this);
    return stopped;
}

OSStatus CaptureDeviceContext::input_callback(void* self, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* time,
                                              UInt32 bus, UInt32 frames, AudioBufferList*) noexcept {
    auto& device = *static_cast<CaptureDeviceContext*>(self);
    if (device.is_inert()) return declined;
    Block& block = device.m_captured;
    block.resize(device.samples_in(frames));
    const AudioBuffer buffer{static_cast<UInt32>(device.format().channels),
                             static_cast<UInt32>(std::span(block).size_bytes()), block.data()};
    AudioBufferList buffers{1, {buffer}};
    const OSStatus status = AudioUnitRender(device.unit(), flags, time, bus, frames, &buffers);
    if (succeeded(device.m_host, "AudioUnitRender", status)) device.deliver_or_queue();
    return status;
}

void CaptureDeviceContext::deliver_or_queue() {
    DSP_Lock& dsp = m_services.dsp;
    if (dsp.try_lock_dsp()) {
        deliver_queued(); // A block that was queued just as the last holder left must not be overtaken.
        deliver(m_captured);
        return dsp.unlock_dsp();
    }
    queue(m_captured);
    dsp.queue_delivery(*this);
    if (dsp.try_lock_dsp()) dsp.unlock_dsp();
}

void CaptureDeviceContext::queue(const Block& block) {
    const std::lock_guard lock(m_queue_mutex);
    if (m_queue.size() == longest_queue) m_queue.pop_front();
    m_queue.push_back(block);
}

std::optional<CaptureDeviceContext::Block> CaptureDeviceContext::take_queued() {
    const std::lock_guard lock(m_queue_mutex);
    if (m_queue.empty()) return std::nullopt;
    Block oldest = std::move(m_queue.front());
    m_queue.pop_front();
    return oldest;
}

void CaptureDeviceContext::deliver_queued() {
    while (auto block = take_queued()) deliver(*block);
}

void CaptureDeviceContext::deliver(Block& block) {
    const std::int32_t frames = static_cast<std::int32_t>(block.size()) / format().channels;
    m_host.process_capture_data(id(), {context_id(), block.data(), frames}, read_echo(frames));
}

zvxsoundbackend_captureParams CaptureDeviceContext::read_echo(std::int32_t captured_frames) {
    const auto entry = m_playback_devices.find(m_echo_device_id);
    if (m_echo_device_id.empty() || entry == m_playback_devices.end()) return {};
    RenderDeviceContext& playback = *entry->second;
    const double seconds = static_cast<double>(captured_frames) / format().samplesPerSecond;
    const auto frames = static_cast<std::int32_t>(std::lround(seconds * playback.format().samplesPerSecond));
    if (!playback.echo_buffer().read(id(), frames, m_echo)) return {};
    return {echo_context_id, m_echo.data(), frames};
}

} // namespace com::zentravox::audio
