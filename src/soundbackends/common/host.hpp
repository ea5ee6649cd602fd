#pragma once

#include <zentravox/soundbackend.h>

#include <cstdint>
#include <string>

namespace com::zentravox::soundbackend {

/// The client library as a plug-in sees it: a copy of its callback table. Any thread may use it. A host that leaves out
/// a callback is told nothing through it, and one without `getPlaybackData` is played silence.
class Host {
public:
    explicit Host(const zvxsoundbackend_globalCallbacks& callbacks) : m_callbacks(callbacks) {}

    void message(zvxsoundbackend_messageLevel level, const std::string& text, const char* device_id = nullptr) const;
    void error(const std::string& text) const { message(MESSAGELEVEL_ERROR, text); }

    /// These three are called without the processing lock.
    void notify(zvxsoundbackend_notifyType type, const std::string& device_id, int value) const;
    void announce_added(zvxsoundbackend_deviceType type, const std::string& device_id) const;
    void announce_removed(zvxsoundbackend_deviceType type, const std::string& device_id) const;

    /// Returns the frames that the host wrote, from 0 to those asked for; the rest is for the caller to silence.
    int get_playback_data(const std::string& device_id, std::uint32_t context_id, void* buffer, int frames) const;

    /// An echo reference without frames is passed as none. A host without the callback is told nothing.
    void process_capture_data(const std::string& device_id, const zvxsoundbackend_captureParams& captured,
                              const zvxsoundbackend_captureParams& echo = {}) const;

private:
    zvxsoundbackend_globalCallbacks m_callbacks;
};

} // namespace com::zentravox::soundbackend
