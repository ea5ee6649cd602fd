#include "soundbackends/alsa/render_device_context.hpp"

#include <algorithm>
#include <utility>

namespace com::zentravox::soundbackend::alsa {

bool RenderDeviceContext::openStream(const Device_Name& name) {
    auto stream = open_stream({name.alsa_name, DEVICETYPE_PLAYBACK, name.wanted_channels()}, m_host);
    if (!stream) return false;
    m_surround = name.surround;
    if (m_surround) stream->format.channel_mask = m_surround->channel_mask;
    if (stream->format.channel_mask == 0) {
        m_host.error("invalid channel count");
        return false;
    }
    m_stream = std::move(*stream);
    return true;
}

bool RenderDeviceContext::onStart() {
    m_echo_ring.emplace(format().channels, m_stream.buffer_frames, m_stream.period_frames);
    return true;
}

bool RenderDeviceContext::process(std::span<std::int16_t> block) {
    auto lock = waitForDspLock();
    if (!lock) return false;
    const int frames = m_host.get_playback_data(m_opening.device_id, context_id(), block.data(), frames_in(block));
    lock.unlock();

    const auto sound = block.first(static_cast<std::size_t>(frames) * format().channels);
    if (m_surround) m_surround->reorder(sound);
    std::ranges::fill(block.subspan(sound.size()), 0);
    m_echo_ring->append(block);
    return transfer(block);
}

bool RenderDeviceContext::afterRecovery() {
    m_echo_ring->reset();
    return true;
}

} // namespace com::zentravox::soundbackend::alsa
