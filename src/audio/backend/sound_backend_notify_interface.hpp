#pragma once

#include <zentravox/soundbackend.h>

#include <string_view>

namespace com::zentravox::audio {

/// Receives what the backends report, on their own threads. Every call names its backend first.
class SoundBackendNotifyInterface {
public:
    virtual ~SoundBackendNotifyInterface() = default;

    /// @param value  A device type or a device state, as the notify type has it.
    virtual void onGlobalNotify(std::string_view backend, int notify_type, std::string_view device_id, int value) = 0;

    /// Returns the frames written.
    virtual int onGetPlaybackData(std::string_view backend, std::string_view device_id,
                                  const zvxsoundbackend_playbackParams& params) = 0;

    /// @param echo  Null for a block without an echo reference.
    virtual void onProcessCaptureData(std::string_view backend, std::string_view device_id,
                                      const zvxsoundbackend_captureParams& captured,
                                      const zvxsoundbackend_captureParams* echo) = 0;

    virtual void onMessage(std::string_view backend, std::string_view detail, std::string_view message, int level) = 0;
};

} // namespace com::zentravox::audio
