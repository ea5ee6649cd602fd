#pragma once

#include <memory>
#include <string_view>

#include "audio/backend/i_sound_backend.hpp"
#include "audio/backend/sound_backend_notify_interface.hpp"
#include "audio/backend/sound_platform.hpp"

namespace com::zentravox::audio {

/// What the wrappers of plug-ins and of built-in backends share: the C callback table, which leads to the notify
/// target, and the logging of failures.
class SoundBackendInterface : public I_Sound_Backend {
public:
    /// The target outlives this object.
    explicit SoundBackendInterface(SoundBackendNotifyInterface& target);
    SoundBackendInterface(const SoundBackendInterface&) = delete;
    SoundBackendInterface& operator=(const SoundBackendInterface&) = delete;

    /// Makes the backend usable. It may call back before this returns.
    virtual bool initialize() = 0;
    virtual bool is_initialized() const = 0;
    virtual bool is_api_supported() const = 0;

    /// The enumerator's name, or null for any other value.
    static const char* notify_type_to_text(int notify_type);
    static const char* device_type_to_text(int device_type);
    static const char* device_state_to_text(int device_state);

protected:
    /// Both log a failure, and hand their argument back.
    int log_error(int code) const;
    template <class Value>
    Backend_Result<Value> log_error(Backend_Result<Value> result) const {
        if (const int* code = std::get_if<int>(&result)) log_error(*code);
        return result;
    }

    const zvxsoundbackend_globalCallbacks m_callbacks;

private:
    static void c_on_global_notify(void* self, int notify_type, const char* device_id, int value) noexcept;
    static int c_on_get_playback_data(void* self, const char* device_id,
                                      const zvxsoundbackend_playbackParams* params) noexcept;
    static void c_on_process_capture_data(void* self, const char* device_id,
                                          const zvxsoundbackend_captureParams* captured,
                                          const zvxsoundbackend_captureParams* echo) noexcept;
    static void c_on_message(void* self, const char* detail, const char* message, int level) noexcept;

    /// Calls the target with the backend's name. No exception gets back into the backend.
    template <class Call>
    static void route(void* self, const Call& call) noexcept;

    SoundBackendNotifyInterface& m_target;
};

/// Loads a plug-in that is not initialised yet. Null if the file is no plug-in that works here.
std::unique_ptr<SoundBackendInterface> create_sbi_dynamic(const std::string& library_path,
                                                          SoundBackendNotifyInterface& target,
                                                          std::optional<Java_Handles> java = {});

/// Null if the factory is empty or fails.
std::unique_ptr<SoundBackendInterface> create_sbi_static(const Built_In_Factory& factory,
                                                         SoundBackendNotifyInterface& target);

} // namespace com::zentravox::audio
