#include "audio/backend/sound_platform.hpp"

namespace com::zentravox::audio {

Sound_Platform native_sound_platform() {
    return {.rule = linux_discovery, .folders = folder_beside_library(linux_discovery.subfolder)};
}

} // namespace com::zentravox::audio
