#pragma once

#include <jni.h>

#include <memory>

#include "audio/backend/i_sound_backend.hpp"
#include "soundbackends/common/error_names.hpp"

namespace com::zentravox::audio {

inline constexpr zvxsoundbackend_info osles_info{.apiVersion = ZVXSOUNDBACKEND_API_VERSION,
                                                 .name = "OpenSL ES",
                                                 .prio = 110,
                                                 .hasCustomDefaultHandling = 1,
                                                 .hasCustomDeviceNames = 0};

inline constexpr soundbackend::Error_Name osles_error_names[]{
    {ERR_INIT_IMPL, "INIT_IMPL"},
    {ERR_SOUNDBACKEND, "SOUNDBACKEND"},
};

/// The sound backend that is built into the library on Android, or ERR_INIT_IMPL. Either Java handle may be null.
Backend_Result<std::unique_ptr<I_Sound_Backend>> create_osles_backend(const zvxsoundbackend_globalCallbacks& callbacks,
                                                                      JavaVM* vm, jobject context);

} // namespace com::zentravox::audio
