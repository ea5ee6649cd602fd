#include "soundbackends/alsa/alsa_backend.hpp"

namespace com::zentravox::soundbackend {

const Plugin& this_plugin() {
    static constexpr Error_Name error_names[]{{ERR_INIT_ALSA_IMPL, "INIT_ALSA_IMPL"}, {ERR_ALSA, "ALSA"}};
    static constexpr Plugin plugin{
        .info = {.apiVersion = ZVXSOUNDBACKEND_API_VERSION,
                 .name = "ALSA",
                 .prio = 110,
                 .hasCustomDefaultHandling = 1,
                 .hasCustomDeviceNames = 1},
        .error_names = error_names,
        .initialization_error = ERR_INIT_ALSA_IMPL,
        .is_supported = [] { return true; },
        .create = [](const Host& host) -> std::unique_ptr<Backend> {
            return std::make_unique<alsa::Alsa_Backend>(host);
        },
    };
    return plugin;
}

} // namespace com::zentravox::soundbackend
