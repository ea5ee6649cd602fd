#include "audio/backend/sound_backend_dynamic_lib.hpp"

#include "audio/backend/logging.hpp"
#include "strings/platform.hpp"

namespace com::zentravox::audio {
namespace {

template <class Function>
bool resolve(void* handle, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(::dlsym(handle, name));
    if (!function) backend_log.error("Could not load \"", name, "\" from backend dynamic library");
    return function != nullptr;
}

bool resolve_all(Sound_Backend_Dynamic_Lib& library) {
#define RESOLVE(function) resolve(library.handle.get(), "zvxsoundbackend_" #function, library.function)
    return RESOLVE(isSupported) && RESOLVE(getInfo) && RESOLVE(lockDSP) && RESOLVE(unlockDSP) && RESOLVE(initialize) &&
           RESOLVE(finalize) && RESOLVE(enumDevices) && RESOLVE(getDefaultDevice) && RESOLVE(getErrorString) &&
           RESOLVE(openDevice) && RESOLVE(closeDevice) && RESOLVE(startDevice) && RESOLVE(stopDevice) &&
           RESOLVE(associateAECDevice) && RESOLVE(waitForClosedDevices);
#undef RESOLVE
}

} // namespace

std::unique_ptr<Sound_Backend_Dynamic_Lib> load_lib(const std::string& path) {
    std::error_code error;
    const auto local_path = strings::Platform::utf8_to_local_encoding_oschar(path, error);
    if (error) {
        backend_log.error("Could not convert library name to local encoding");
        return nullptr;
    }
    auto library = std::make_unique<Sound_Backend_Dynamic_Lib>();
    library->handle.reset(::dlopen(local_path.get(), RTLD_NOW | RTLD_LOCAL));
    if (!library->handle) {
        backend_log.error(::dlerror());
        return nullptr;
    }
    return resolve_all(*library) ? std::move(library) : nullptr;
}

} // namespace com::zentravox::audio
