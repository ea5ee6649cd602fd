#include "audio/backend/logging.hpp"
#include "audio/backend/sound_platform.hpp"
#include "platform/android/jni/bootstrap.hpp"
#include "platform/android/opensl/osles.hpp"

namespace com::zentravox::audio {
namespace {

using android_utils::application_context;
using android_utils::java_vm;

Backend_Result<std::unique_ptr<I_Sound_Backend>> create_built_in(const zvxsoundbackend_globalCallbacks& callbacks) {
    auto result = create_osles_backend(callbacks, java_vm(), application_context());
    if (const int* error = std::get_if<int>(&result)) {
        backend_log.error(osles_info.name, " error: ", soundbackend::error_name(*error, osles_error_names));
    }
    return result;
}

} // namespace

Sound_Platform native_sound_platform() {
    return {.rule = android_discovery,
            .create_built_in = create_built_in,
            .java = Java_Handles{java_vm(), application_context()}};
}

} // namespace com::zentravox::audio
