#include "audio/backend/sound_backend_interface.hpp"

#include <exception>

#include "audio/backend/logging.hpp"

namespace com::zentravox::audio {
namespace {

std::string_view text_of(const char* text) {
    return text ? text : "";
}

} // namespace

SoundBackendInterface::SoundBackendInterface(SoundBackendNotifyInterface& target)
    : m_callbacks{this, &c_on_global_notify, &c_on_get_playback_data, &c_on_process_capture_data, &c_on_message},
      m_target(target) {}

const char* SoundBackendInterface::notify_type_to_text(int notify_type) {
    switch (notify_type) {
        case NOTIFY_DEFAULTDEVICECHANGED: return "NOTIFY_DEFAULTDEVICECHANGED";
        case NOTIFY_DEVICEADDED: return "NOTIFY_DEVICEADDED";
        case NOTIFY_DEVICEREMOVED: return "NOTIFY_DEVICEREMOVED";
        case NOTIFY_DEVICESTATECHANGED: return "NOTIFY_DEVICESTATECHANGED";
        default: return nullptr;
    }
}

const char* SoundBackendInterface::device_type_to_text(int device_type) {
    switch (device_type) {
        case DEVICETYPE_PLAYBACK: return "DEVICETYPE_PLAYBACK";
        case DEVICETYPE_CAPTURE: return "DEVICETYPE_CAPTURE";
        default: return nullptr;
    }
}

const char* SoundBackendInterface::device_state_to_text(int device_state) {
    switch (device_state) {
        case DEVICESTATE_AVAILABLE: return "DEVICESTATE_AVAILABLE";
        case DEVICESTATE_UNPLUGGED: return "DEVICESTATE_UNPLUGGED";
        case DEVICESTATE_UNAVAILABLE: return "DEVICESTATE_UNAVAILABLE";
        case DEVICESTATE_NEED_REOPEN: return "DEVICESTATE_NEED_REOPEN";
        default: return nullptr;
    }
}

int SoundBackendInterface::log_error(int code) const {
    if (code != ERR_OK) backend_log.error(name(), " error: ", get_error_string(code));
    return code;
}

template <class Call>
void SoundBackendInterface::route(void* self, const Call& call) noexcept {
    const auto& wrapper = *static_cast<SoundBackendInterface*>(self);
    try {
        call(wrapper.m_target, wrapper.name());
    } catch (const std::exception& failure) {
        Log::logging(failure.what(), LogLevel_ERROR, backend_log.name);
    }
}

void SoundBackendInterface::c_on_global_notify(void* self, int notify_type, const char* device_id, int value) noexcept {
    route(self, [&](auto& target, auto name) { target.onGlobalNotify(name, notify_type, text_of(device_id), value); });
}

int SoundBackendInterface::c_on_get_playback_data(void* self, const char* device_id,
                                                  const zvxsoundbackend_playbackParams* params) noexcept {
    int frames = 0;
    if (!params) return frames;
    route(self, [&](auto& target, auto name) { frames = target.onGetPlaybackData(name, text_of(device_id), *params); });
    return frames;
}

void SoundBackendInterface::c_on_process_capture_data(void* self, const char* device_id,
                                                      const zvxsoundbackend_captureParams* captured,
                                                      const zvxsoundbackend_captureParams* echo) noexcept {
    if (!captured) return;
    route(self,
          [&](auto& target, auto name) { target.onProcessCaptureData(name, text_of(device_id), *captured, echo); });
}

void SoundBackendInterface::c_on_message(void* self, const char* detail, const char* message, int level) noexcept {
    route(self, [&](auto& target, auto name) { target.onMessage(name, text_of(detail), text_of(message), level); });
}

} // namespace com::zentravox::audio
