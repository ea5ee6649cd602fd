#include "soundbackends/alsa/capture_device_context.hpp"

#include <cmath>

namespace com::zentravox::soundbackend::alsa {

bool CaptureDeviceContext::openStream(const Device_Name& name) {
    auto stream = open_stream({name.alsa_name, DEVICETYPE_CAPTURE, 2}, m_host);
    if (stream) m_stream = std::move(*stream);
    return stream.has_value();
}

bool CaptureDeviceContext::onStart() {
    return succeeded(m_host, "snd_pcm_start", snd_pcm_start(pcm()));
}

bool CaptureDeviceContext::process(std::span<std::int16_t> block) {
    if (!transfer(block)) return false;
    const auto lock = waitForDspLock();
    if (!lock) return false;
    const int frames = frames_in(block);
    m_host.process_capture_data(m_opening.device_id, {context_id(), block.data(), frames}, read_echo(frames));
    return true;
}

bool CaptureDeviceContext::afterRecovery() {
    auto lock = waitForDspLock();
    if (!lock) return false;
    if (RenderDeviceContext* source = echo_source()) source->echo_ring()->register_reader(m_opening.device_id);
    lock.unlock();
    // A stream that was resumed runs again; one that had to be prepared does not.
    return snd_pcm_state(pcm()) != SND_PCM_STATE_PREPARED || onStart();
}

RenderDeviceContext* CaptureDeviceContext::echo_source() const {
    const auto device = m_echo_device_id ? m_open_playback.find(*m_echo_device_id) : m_open_playback.end();
    return device != m_open_playback.end() && device->second.echo_ring() ? &device->second : nullptr;
}

zvxsoundbackend_captureParams CaptureDeviceContext::read_echo(int captured_frames) {
    RenderDeviceContext* source = echo_source();
    if (!source) return {};
    const double seconds = static_cast<double>(captured_frames) / format().samples_per_second;
    const auto wanted = std::lround(seconds * source->format().samples_per_second);
    const auto frames = source->echo_ring()->read(m_opening.device_id, wanted, m_echo_samples);
    return {echo_context_id, m_echo_samples.data(), static_cast<std::int32_t>(frames)};
}

} // namespace com::zentravox::soundbackend::alsa
