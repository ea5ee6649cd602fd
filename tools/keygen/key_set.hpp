#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "key_folder.hpp"

namespace com::zentravox::keygen {

/// Everything that a new deployment needs, from fresh random values.
std::vector<Key_File> make_key_set();

/// The `client_version_sign` with which a client of this platform and version logs in to the set's servers.
std::string sign_version(const std::filesystem::path& folder, std::string_view platform, std::string_view version);

/// What a web page of this platform and version must know to reach the set's servers, as JSON.
std::string web_settings(const std::filesystem::path& folder, std::string_view platform, std::string_view version);

} // namespace com::zentravox::keygen
