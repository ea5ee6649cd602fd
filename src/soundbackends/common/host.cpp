#include "soundbackends/common/host.hpp"

namespace com::zentravox::soundbackend {

void Host::message(zvxsoundbackend_messageLevel level, const std::string& text, const char* device_id) const {
    if (!m_callbacks.message) return;
    m_callbacks.message(m_callbacks.callbackParam, device_id, text.c_str(), level);
}

void Host::notify(zvxsoundbackend_notifyType type, const std::string& device_id, int value) const {
    if (!m_callbacks.notify) return;
    m_callbacks.notify(m_callbacks.callbackParam, type, device_id.c_str(), value);
}

void Host::announce_added(zvxsoundbackend_deviceType type, const std::string& device_id) const {
    notify(NOTIFY_DEVICEADDED, device_id, type);
    notify(NOTIFY_DEVICESTATECHANGED, device_id, DEVICESTATE_AVAILABLE);
}

void Host::announce_removed(zvxsoundbackend_deviceType type, const std::string& device_id) const {
    notify(NOTIFY_DEVICESTATECHANGED, device_id, DEVICESTATE_UNAVAILABLE);
    notify(NOTIFY_DEVICEREMOVED, device_id, type);
}

int Host::get_playback_data(const std::string& device_id, std::uint32_t context_id, void* buffer, int frames) const {
    if (!m_callbacks.getPlaybackData) return 0;
    const zvxsoundbackend_playbackParams params{context_id, 0, buffer, frames};
    const int written = m_callbacks.getPlaybackData(m_callbacks.callbackParam, device_id.c_str(), &params);
    return written >= 0 && written <= frames ? written : 0;
}

void Host::process_capture_data(const std::string& device_id, const zvxsoundbackend_captureParams& captured,
                                const zvxsoundbackend_captureParams& echo) const {
    if (!m_callbacks.processCaptureData) return;
    m_callbacks.processCaptureData(m_callbacks.callbackParam, device_id.c_str(), &captured,
                                   echo.sampleCount > 0 ? &echo : nullptr);
}

} // namespace com::zentravox::soundbackend
