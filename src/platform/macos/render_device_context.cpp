/*
 * Feeds an output unit from a thread that fetches sound ahead of time. `open` sets up the echo
 * buffer and the callback, `start` adds the feeder, and from then on the unit's callback takes
 * samples from the feeder and copies them into the echo buffer. The host's playback data is
 * fetched on the feeder's thread, under the DSP lock, so the callback need not wait for that lock.
 */
#include "platform/macos/render_device_context.hpp"

#include <system_error>
#include <utility>

namespace com::zentravox::audio {

RenderDeviceContext::RenderDeviceContext(const Device_Services& services, std::string id, std::uint32_t context_id)
    : DeviceContext(services, DEVICETYPE_PLAYBACK, std::move(id), context_id) {}

bool RenderDeviceContext::open() {
    if (!open_unit()) return false;
    m_echo_buffer.emplace(buffer_frames(), format().channels);
    return succeeded(m_host, "AudioUnitSetProperty(kAudioUnitProperty_SetRenderCallback)",
                     set_property(kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Global, output_element,
                                  AURenderCallbackStruct{&render_callback, this}));
}

bool RenderDeviceContext::start() {
    if (m_feeder) return DeviceContext::start();
    try {
        // The feeder has to exist before the unit starts, because the callback uses it without a
        // check.
        m_feeder.emplace(m_host, format().channels, std::bind_front(&RenderDeviceContext::fetch_playback_data, this));
    } catch (const std::system_error&) {
        m_host.error("pthread_create failed");
        return false;
    }
    if (!DeviceContext::start()) m_feeder.reset();
    return m_feeder.has_value();
}

bool RenderDeviceContext::stop() {
    const bool stopped = DeviceContext::stop();
    // The feeder object stays after its thread has ended, so a late callback still finds it and
    // plays what is left.
    if (m_feeder) m_feeder->stop();
    return stopped;
}

OSStatus RenderDeviceContext::render_callback(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32,
                                              UInt32 frames, AudioBufferList* buffers) noexcept {
    auto& device = *static_cast<RenderDeviceContext*>(self);
    if (device.is_inert()) return declined;
    const AudioBuffer& buffer = buffers->mBuffers[0];
    const std::span output(static_cast<std::int16_t*>(buffer.mData), device.samples_in(frames));
    if (output.size_bytes() > buffer.mDataByteSize) return declined;
    device.m_feeder->getData(output);
    device.m_echo_buffer->write(output);
    return noErr;
}

void RenderDeviceContext::fetch_playback_data(std::span<std::int16_t> block, const std::stop_token& stop) {
    // Without the lock there is nothing to release, and the block stays the silence it came as.
    if (!m_services.dsp.wait_for_dsp_lock(stop)) return;
    m_host.get_playback_data(id(), context_id(), block.data(), static_cast<int>(block.size()) / format().channels);
    m_services.dsp.unlock_dsp();
}

} // namespace com::zentravox::audio
