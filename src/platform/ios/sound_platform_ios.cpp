#include <array>

#include "audio/backend/sound_platform.hpp"
#include "base/apple/core_foundation.hpp"

namespace com::zentravox::audio {
namespace {

constexpr std::size_t longest_path = 1024;

std::vector<std::string> private_frameworks_folder() {
    const CFBundleRef bundle = CFBundleGetMainBundle();
    const CF_Handle<CFURLRef> url(bundle ? CFBundleCopyPrivateFrameworksURL(bundle) : nullptr);
    std::array<UInt8, longest_path> path{};
    if (!url || !CFURLGetFileSystemRepresentation(url.get(), true, path.data(), path.size())) return {};
    return {reinterpret_cast<const char*>(path.data())};
}

} // namespace

Sound_Platform native_sound_platform() {
    return {.rule = ios_discovery, .folders = private_frameworks_folder()};
}

} // namespace com::zentravox::audio
