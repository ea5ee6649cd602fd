#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/backend/i_sound_backend.hpp"

namespace com::zentravox::audio {

/// How one platform tells plug-ins from other files. An empty ending matches nothing.
struct Discovery_Rule {
    std::string_view subfolder;     ///< Of the resources folder; empty for that folder itself.
    std::string_view file_ending;   ///< Of a library's name, in this letter case.
    std::string_view bundle_ending; ///< Of a framework's base name, in any letter case.
};

inline constexpr Discovery_Rule linux_discovery{"soundbackends", "_soundbackend.so", {}};
inline constexpr Discovery_Rule macos_discovery{"soundbackends", ".dylib", "_zv_soundbackend"};
inline constexpr Discovery_Rule ios_discovery{"soundbackends", {}, "_zv_soundbackend"};
inline constexpr Discovery_Rule android_discovery{{}, "_zv_soundbackend.so", {}};

/// Makes a backend that is part of the library. The callback table outlives the backend.
using Built_In_Factory =
    std::function<Backend_Result<std::unique_ptr<I_Sound_Backend>>(const zvxsoundbackend_globalCallbacks&)>;

/// The `JavaVM*` and the application's context, either of which may be null.
struct Java_Handles {
    void* vm = nullptr;
    void* context = nullptr;
};

/// Where a platform's sound backends come from.
struct Sound_Platform {
    Discovery_Rule rule;
    std::vector<std::string> folders; ///< Searched before the resources folder. UTF-8.
    Built_In_Factory create_built_in; ///< Empty where there is no such backend.
    std::optional<Java_Handles> java; ///< Where plug-ins are initialised with them.
};

/// That of this build. Each platform defines it in a file of its own.
Sound_Platform native_sound_platform();

/// The named folder beside the file that this code was loaded from, or nothing when that file is not known.
std::vector<std::string> folder_beside_library(std::string_view name);

} // namespace com::zentravox::audio
