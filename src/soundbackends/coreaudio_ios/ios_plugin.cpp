/*
 * Describes the plug-in to the host and chooses the backend by the version of the system's
 * Foundation library. A system that is too old still counts as supported, but gets the base
 * `Audio_IO`, which has no devices and refuses to open any.
 */
#include <cmath>

#include "soundbackends/coreaudio_ios/audio_io_v3.hpp"

namespace com::zentravox::soundbackend {
namespace {

std::unique_ptr<Backend> create_audio_io(const Host& host) {
    constexpr double last_foundation_without_v3 = 1299;
    // Rounded down, so 1299.5 still counts as 1299 and gets the base backend, while 1300 gets v3.
    if (std::floor(ios::platform().foundation_version()) > last_foundation_without_v3) {
        return std::make_unique<ios::Audio_IO_v3>(host);
    }
    auto backend = std::make_unique<ios::Audio_IO>(host);
    backend->log().info("Initializing Audio_IO");
    return backend;
}

} // namespace

const Plugin& this_plugin() {
    static constexpr Error_Name error_names[]{{ERR_INIT_COREAUDIO_IMPL, "INIT_COREAUDIO_IMPL"},
                                              {ERR_COREAUDIO, "COREAUDIO"}};
    static constexpr Plugin plugin{
        .info = {.apiVersion = ZVXSOUNDBACKEND_API_VERSION,
                 .name = "Core Audio iOS",
                 .prio = 100,
                 .hasCustomDefaultHandling = 1},
        .error_names = error_names,
        .initialization_error = ERR_INIT_COREAUDIO_IMPL,
        .is_supported = [] { return true; },
        .create = create_audio_io,
    };
    return plugin;
}

} // namespace com::zentravox::soundbackend
