#include "audio/backend/plugin_discovery.hpp"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "audio/backend/logging.hpp"
#include "strings/platform.hpp"

namespace com::zentravox::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view bundle_extension = ".framework";
constexpr std::string_view retired_prefix = "_old_";

bool ends_with_in_any_case(std::string_view text, std::string_view lowercase_ending) {
    const auto lower = [](char letter) { return letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter; };
    return text.size() >= lowercase_ending.size() &&
           std::ranges::equal(text.substr(text.size() - lowercase_ending.size()), lowercase_ending, {}, lower);
}

std::vector<std::string> search_folders(const Sound_Platform& platform, std::string_view resources_folder) {
    std::vector<std::string> folders = platform.folders;
    if (resources_folder.empty()) return folders;
    const std::string_view subfolder = platform.rule.subfolder;
    const bool separated = subfolder.empty() || resources_folder.ends_with('/') || resources_folder.ends_with('\\');
    folders.push_back(concat(resources_folder, separated ? "" : "/", subfolder));
    return folders;
}

void log_unconvertible(const std::string& folder) {
    device_log.error("Could not convert ", folder, " to local encoding");
}

/// The folder's path in the file system, if there is a directory to read.
std::optional<fs::path> resolve(const std::string& folder, bool optional, const Plugin_Loader& loader) {
    std::error_code error;
    const fs::path path = strings::Platform::utf8_to_local_encoding(folder, error);
    if (error) {
        log_unconvertible(folder);
        return std::nullopt;
    }
    if (fs::is_directory(fs::status(path, error))) return path;
    if (!error) {
        device_log.debug("Could not find soundbackends folder ", folder, ". No external soundbackends loaded.");
    } else if (!optional) {
        device_log.write(loader.has_modes() ? LogLevel_DEBUG : LogLevel_WARNING,
                         "Error resolving soundbackends folder (", folder, "): ", error.message());
    }
    return std::nullopt;
}

bool scan(const std::string& folder, const fs::path& path, const Discovery_Rule& rule, const Plugin_Loader& loader) {
    std::error_code error;
    for (fs::directory_iterator entry(path, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        std::error_code unconvertible;
        const auto name = strings::Platform::local_encoding_to_utf8(entry->path().filename().native(), unconvertible);
        if (unconvertible) {
            log_unconvertible(folder);
        } else if (const auto library = plugin_library_of(rule, name)) {
            loader.load(concat(folder, '/', *library));
        }
    }
    if (error) device_log.error("Error getting soundbackends", error.message());
    return !error;
}

} // namespace

std::optional<std::string> plugin_library_of(const Discovery_Rule& rule, std::string_view entry) {
    if (!rule.bundle_ending.empty() && entry.ends_with(bundle_extension)) {
        const auto base_name = entry.substr(0, entry.size() - bundle_extension.size());
        if (ends_with_in_any_case(base_name, rule.bundle_ending)) return concat(entry, '/', base_name);
    }
    const bool is_library =
        !rule.file_ending.empty() && entry.size() > rule.file_ending.size() && entry.ends_with(rule.file_ending);
    if (is_library && !entry.starts_with(retired_prefix)) return std::string(entry);
    return std::nullopt;
}

bool discover_plugins(const Sound_Platform& platform, std::string_view resources_folder, const Plugin_Loader& loader) {
    const auto folders = search_folders(platform, resources_folder);
    std::vector<fs::path> scanned;
    for (const std::string& folder : folders) {
        const bool optional = !platform.folders.empty() && folder == folders.back();
        const auto path = resolve(folder, optional, loader);
        if (!path) continue;
        const auto is_this_folder = [&](const fs::path& other) {
            std::error_code ignored;
            return fs::equivalent(*path, other, ignored);
        };
        if (std::ranges::any_of(scanned, is_this_folder)) continue;
        if (!scan(folder, *path, platform.rule, loader)) return false;
        scanned.push_back(*path);
    }
    return true;
}

} // namespace com::zentravox::audio
