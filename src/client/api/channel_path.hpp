#pragma once

#include <optional>
#include <string>

#include "common/commands/parameter_strings.hpp"

namespace com::zentravox::client::api {

/// Joins the host's channel names, up to the first empty one, with slashes. No array is the empty path.
/// @return Nothing if a null pointer comes before that end.
inline std::optional<std::string> channel_path(const char* const* names, bool escape = true) {
    std::string path;
    for (; names; ++names) {
        if (!*names) return std::nullopt;
        if (!**names) break;
        if (!path.empty()) path += '/';
        path += escape ? ParameterStrings::escapeString(*names) : *names;
    }
    return path;
}

} // namespace com::zentravox::client::api
