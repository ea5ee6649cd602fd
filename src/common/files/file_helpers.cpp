#include "common/files/file_helpers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/scope_exit.hpp"
#include "common/files/local_path.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

namespace fs = std::filesystem;
using File_Status = struct stat;

constexpr Log_Channel logger{"FileHelp"};
constexpr mode_t owner_only = 0700;

/// Follows links. On failure `errno` tells why.
std::optional<File_Status> status_of(const std::string& local_path) {
    File_Status status{};
    return stat(local_path.c_str(), &status) == 0 ? std::optional(status) : std::nullopt;
}

bool is_of_type(const Local_Path& path, mode_t type) {
    const auto status = path.error ? std::nullopt : status_of(path.text);
    return status && (status->st_mode & S_IFMT) == type;
}

std::uint64_t fail(Error& error, Error reason) {
    error = reason;
    return 0;
}

std::uint64_t succeed(Error& error, std::uint64_t value) {
    error = Error::ok;
    return value;
}

/// Throws `std::system_error`.
std::uint64_t sum_of_files_below(const fs::path& directory) {
    const auto identity = [](const fs::path& path) {
        const auto status = status_of(path.native());
        if (!status) throw std::system_error(last_system_error());
        return std::pair(status->st_dev, status->st_ino);
    };

    std::uint64_t total = 0;
    std::vector ancestors{identity(directory)};
    for (fs::recursive_directory_iterator entry(directory, fs::directory_options::follow_directory_symlink), end;
         entry != end; ++entry) {
        if (!entry->is_directory()) {
            total += entry->file_size();
            continue;
        }
        ancestors.resize(static_cast<std::size_t>(entry.depth()) + 1);
        ancestors.push_back(identity(entry->path()));
        if (std::ranges::count(ancestors, ancestors.back()) > 1) entry.disable_recursion_pending();
    }
    return total;
}

} // namespace

Error CustomFileHelpers::convertOpenErrorToOurError(int error_number) {
    switch (error_number) {
        case ENOENT: return Error::file_not_found;
        case EACCES: return Error::invalid_file_permissions;
        case EEXIST: return Error::file_already_exists;
        default: return Error::file_input_output_error;
    }
}

Error CustomFileHelpers::convertReadErrorToOurError(int) {
    return Error::file_input_output_error;
}

Error CustomFileHelpers::convertWriteErrorToOurError(int error_number) {
    switch (error_number) {
        case ENOSPC: return Error::no_space_left_on_device_disk_full;
        case EFBIG: return Error::file_exceeds_file_systems_maximum_file_size;
        default: return Error::file_input_output_error;
    }
}

int CustomFileHelpers::openFile(StringRef path, int flags, int mode, Error& error) {
    const Local_Path local(path);
    if (local.error) {
        error = local.conversion_failure();
        return -1;
    }
    const int descriptor = open(local.text.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor == -1) error = convertOpenErrorToOurError(errno);
    return descriptor;
}

std::uint64_t CustomFileHelpers::getFileSize(int descriptor, Error& error) {
    File_Status status{};
    if (fstat(descriptor, &status) == 0) return succeed(error, static_cast<std::uint64_t>(status.st_size));
    logger.warning("Could not stat file");
    return fail(error, Error::file_input_output_error);
}

std::uint64_t CustomFileHelpers::getUnopenedFileSize(StringRef path, Error& error) {
    const int descriptor = openFile(path, O_RDONLY | O_NONBLOCK, 0, error); // A named pipe must not make us wait.
    if (descriptor == -1) return fail(error, Error::file_not_found);
    const Scope_Exit close_file([descriptor] { close(descriptor); });
    return getFileSize(descriptor, error);
}

std::uint64_t CustomFileHelpers::getUnopenedFileDateTime(StringRef path, Error& error) {
    const Local_Path local(path);
    if (local.error) return fail(error, Error::invalid_file_path);

    const auto status = status_of(local.text);
    if (!status) {
        if (errno == ENOENT || errno == ENOTDIR) return fail(error, Error::file_not_found);
        logger.error("Error getting FileDateTime ", to_utf8(last_system_error().message()));
        return fail(error, Error::file_input_output_error);
    }
    if (!S_ISREG(status->st_mode)) return fail(error, Error::invalid_file_name);
    return succeed(error, static_cast<std::uint64_t>(status->st_mtime));
}

bool CustomFileHelpers::fileExists(StringRef path) {
    return is_of_type(Local_Path(path), S_IFREG);
}

bool CustomFileHelpers::directoryExists(StringRef path) {
    return is_of_type(Local_Path(path), S_IFDIR);
}

Error CustomFileHelpers::createDirectory(StringRef path) {
    const std::string directory = convertDirSeperator(std::string(path));
    const Local_Path local(directory);
    if (local.error) {
        logger.error("CustomFileHelpers::createDirectory  dir: \"", directory, "\" error: \"",
                     to_utf8(local.error.message()), '"');
        return Error::invalid_file_path;
    }
    if (is_of_type(local, S_IFDIR)) return Error::file_already_exists;
    if (mkdir(local.text.c_str(), owner_only) == 0) return Error::ok;

    const std::error_code failure = last_system_error();
    if (is_of_type(local, S_IFDIR)) return Error::ok; // Somebody else was quicker.
    logger.error("CustomFileHelpers::createDirectory \"", directory, "\" \"", to_utf8(failure.message()), '"');
    return Error::file_input_output_error;
}

bool CustomFileHelpers::deleteFile(StringRef path) {
    const Local_Path local(path);
    if (local.error) return false;
    std::error_code failure;
    const auto removed = fs::remove_all(local.text, failure);
    if (failure) logger.error("error during deleteFile for '", path, "': ", to_utf8(failure.message()));
    return !failure && removed > 0;
}

bool CustomFileHelpers::renameFile(StringRef from, StringRef to) {
    const Local_Path source(from);
    const Local_Path target(to);
    return !source.error && !target.error && std::rename(source.text.c_str(), target.text.c_str()) == 0;
}

std::uint64_t CustomFileHelpers::getRecursiveSize(Error& error, StringRef path) {
    const Local_Path local(path);
    if (local.error) return fail(error, local.conversion_failure());
    if (!status_of(local.text)) return fail(error, Error::file_not_found);
    return getRecursiveDirectorySize(error, local.text);
}

std::uint64_t getRecursiveDirectorySize(Error& error, const fs::path& directory) {
    try {
        return succeed(error, sum_of_files_below(directory));
    } catch (const std::system_error& failure) {
        logger.error("caught error getting recursive directory size for '", to_utf8(directory.native()),
                     "': ", to_utf8(failure.code().message()));
        return fail(error, Error::file_input_output_error);
    }
}

} // namespace com::zentravox
