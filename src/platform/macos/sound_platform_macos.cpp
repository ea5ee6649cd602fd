/*
 * Describes the macOS sound platform by its discovery rule, its folders and a factory for the
 * built-in Core Audio backend.
 */
#include "audio/backend/sound_platform.hpp"
#include "platform/macos/core_audio.hpp"

namespace com::zentravox::audio {

Sound_Platform native_sound_platform() {
    return {.rule = macos_discovery,
            .folders = folder_beside_library("Libraries"),
            .create_built_in = [](const auto& callbacks) { return create_core_audio_backend(callbacks); }};
}

} // namespace com::zentravox::audio
