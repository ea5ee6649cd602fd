#include "audio/backend/sound_platform.hpp"

#include <dlfcn.h>

#include <filesystem>

#include "strings/platform.hpp"

namespace com::zentravox::audio {
namespace {

std::filesystem::path find_library_folder() {
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&find_library_folder), &library) == 0 || !library.dli_fname) return {};
    const auto folder = std::filesystem::path(library.dli_fname).parent_path();
    std::error_code error;
    return folder.empty() ? folder : std::filesystem::absolute(folder, error);
}

/// Found while the library loads: its path may be relative, and the host may change its working directory later.
const std::filesystem::path library_folder = find_library_folder();

} // namespace

std::vector<std::string> folder_beside_library(std::string_view name) {
    if (library_folder.empty()) return {};
    std::error_code error;
    std::string folder = strings::Platform::local_encoding_to_utf8((library_folder / name).native(), error);
    if (error) return {};
    return {std::move(folder)};
}

} // namespace com::zentravox::audio
