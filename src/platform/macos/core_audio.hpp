#pragma once

#include <chrono>
#include <memory>

#include "audio/backend/i_sound_backend.hpp"

namespace com::zentravox::audio {

struct Core_Audio_Timing {
    std::chrono::milliseconds first_scan_pause{10}; ///< After each failed attempt at the first list of devices.
    std::chrono::milliseconds monitor_period{1000};
};

/// The sound backend that is built into the library on macOS, or ERR_INIT_COREAUDIO_IMPL.
Backend_Result<std::unique_ptr<I_Sound_Backend>> create_core_audio_backend(
    const zvxsoundbackend_globalCallbacks& callbacks, const Core_Audio_Timing& timing = {});

} // namespace com::zentravox::audio
