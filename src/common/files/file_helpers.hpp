#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/errors/error.hpp"
#include "strings/string_ref.hpp"

namespace com::zentravox {

/// The file system, with paths in UTF-8 and failures as the error codes of file transfer.
///
/// An internal path is a virtual path of file transfer: absolute, divided by '/', and meant within a channel's files.
class CustomFileHelpers {
public:
    /// `invalid_file_path` for an internal path that is malformed or could leave its area.
    static Error isInternalPathValid(StringRef path);
    /// What follows the last '/'.
    static std::string getInternalBaseName(StringRef path);
    /// Everything up to and including the last '/'.
    static std::string getInternalDirName(StringRef path);

    /// As POSIX `basename` and `dirname`.
    static std::string getBaseName(std::string path);
    static std::string getDirName(std::string path);

    static constexpr char dirSeperator() { return '/'; }
    /// Removes one slash or backslash.
    static std::string remove_trailing_dir_seperator(std::string path);
    /// Turns backslashes into slashes.
    static std::string convertDirSeperator(std::string path);
    /// Whether the name is not empty and free of slashes, backslashes and NUL. Note that ".." passes.
    static bool isFileNameOnly(StringRef path);

    /// These take an `errno` value.
    static Error convertOpenErrorToOurError(int error_number);
    static Error convertReadErrorToOurError(int error_number);
    static Error convertWriteErrorToOurError(int error_number);

    /// As `open`, and closed on exec. Sets `error` only when it answers -1.
    static int openFile(StringRef path, int flags, int mode, Error& error);

    /// These always set `error`, and answer 0 on failure.
    static std::uint64_t getFileSize(int descriptor, Error& error);
    static std::uint64_t getUnopenedFileSize(StringRef path, Error& error);
    /// When a regular file was last changed, in seconds since 1970.
    static std::uint64_t getUnopenedFileDateTime(StringRef path, Error& error);
    /// The size of all files below a directory.
    static std::uint64_t getRecursiveSize(Error& error, StringRef path);

    /// True for a regular file only.
    static bool fileExists(StringRef path);
    static bool directoryExists(StringRef path);

    /// Creates one directory, not its parents, for the owner alone. `file_already_exists` when it is there already.
    static Error createDirectory(StringRef path);
    /// Removes a file or a whole tree. False when that fails or nothing was there.
    static bool deleteFile(StringRef path);
    /// Replaces an existing target.
    static bool renameFile(StringRef from, StringRef to);
};

/// The walk behind `getRecursiveSize`. It follows links, except one back to a directory that it is inside.
std::uint64_t getRecursiveDirectorySize(Error& error, const std::filesystem::path& directory);

} // namespace com::zentravox
