#include "soundbackends/directsound/direct_sound_backend.hpp"
#include "soundbackends/directsound/text.hpp"

namespace com::zentravox::soundbackend {
namespace {

BOOL CALLBACK skip_device(GUID*, const wchar_t*, const wchar_t*, void*) {
    return TRUE;
}

bool direct_sound_answers() {
    const HRESULT result = DirectSoundEnumerateW(skip_device, nullptr);
    if (FAILED(result)) directsound::write_line(stdout, directsound::error_line(ERR_NOTSUPPORTED, result));
    return SUCCEEDED(result);
}

} // namespace

const Plugin& this_plugin() {
    static constexpr Plugin plugin{
        .info = {.apiVersion = ZVXSOUNDBACKEND_API_VERSION, .name = "Direct Sound", .prio = 200},
        .error_names = directsound::error_names,
        .initialization_error = ERR_INIT_DIRECTSOUND_IMPL,
        .is_supported = direct_sound_answers,
        .create = [](const Host& host) -> std::unique_ptr<Backend> {
            return std::make_unique<directsound::DirectSoundBackend>(host);
        },
    };
    return plugin;
}

} // namespace com::zentravox::soundbackend
