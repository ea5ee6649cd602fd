#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "audio/backend/sound_platform.hpp"

namespace com::zentravox::audio {

/// The library to load for an entry of a folder, relative to that folder, or nothing if the entry is no plug-in.
std::optional<std::string> plugin_library_of(const Discovery_Rule& rule, std::string_view entry);

/// Whoever the search is made for.
struct Plugin_Loader {
    std::function<void(const std::string& library_path)> load;
    /// A missing folder deserves a warning only while there is no sound at all.
    std::function<bool()> has_modes;
};

/// Offers every plug-in in the platform's folders and then under the resources folder, if one is given.
/// False if a folder could not be read, which ends the search.
bool discover_plugins(const Sound_Platform& platform, std::string_view resources_folder, const Plugin_Loader& loader);

} // namespace com::zentravox::audio
