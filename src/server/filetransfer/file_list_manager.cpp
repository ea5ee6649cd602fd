#include "server/filetransfer/file_list_manager.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "common/files/local_path.hpp"
#include "log/log.hpp"

namespace com::zentravox::serverlib {
namespace {

namespace fs = std::filesystem;

constexpr Log_Channel logger{"FileListManager"};

std::optional<File_List_Entry> examine(const fs::path& path) {
    std::string name = to_utf8(path.filename().native());
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        logger.error("error getting filelist(last_write_time) for '", name, "': ", last_system_error().message());
        return std::nullopt;
    }
    const bool is_folder = S_ISDIR(status.st_mode);
    if (!is_folder && !S_ISREG(status.st_mode)) {
        logger.error("error getting filesize(last_write_time) for '", name,
                     "': ", make_error_code(std::errc::not_supported).message());
        return std::nullopt;
    }
    if (name.empty()) {
        logger.warning("Could not encode local filename to utf8");
        return std::nullopt;
    }
    if (is_folder) return File_List_Entry{std::move(name), 0, File_List_Entry::folder, status.st_mtime};
    return File_List_Entry{std::move(name), static_cast<std::uint64_t>(status.st_size), File_List_Entry::file,
                           status.st_mtime};
}

Error check_exists(const std::string& path, const fs::path& local) {
    std::error_code failure;
    if (fs::exists(local, failure)) return Error::ok;
    if (!failure) return Error::file_not_found;
    logger.error("error getting filelist(exists) for ' ", path, "': ", failure.message());
    return Error::file_input_output_error;
}

} // namespace

std::vector<File_List_Entry> FileListManager::getFileList(const std::string& path, Error& error) {
    const Local_Path local(path);
    error = local.error ? Error::ok : check_exists(path, local.text);
    if (local.error || error) return {};

    std::vector<File_List_Entry> list;
    std::error_code failure;
    for (fs::directory_iterator entry(local.text, failure), end; entry != end; entry.increment(failure)) {
        if (auto examined = examine(entry->path())) list.push_back(std::move(*examined));
    }
    if (failure) {
        logger.error("error getting filelist(it) for '", path, "': ", failure.message());
        error = Error::file_input_output_error;
    }
    return list;
}

} // namespace com::zentravox::serverlib
