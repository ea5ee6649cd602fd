/*
 * Tests and splits paths purely as text; nothing here asks the file system. The internal variants
 * cut at the last slash, so directory name plus base name gives the path back. The POSIX ones
 * ignore a trailing slash: the base name of "/a/b/" is "b" for them and empty for the internal
 * variant.
 */
#include <libgen.h>

#include <algorithm>
#include <array>

#include "common/files/file_helpers.hpp"

namespace com::zentravox {

using namespace std::string_view_literals;

Error CustomFileHelpers::isInternalPathValid(StringRef path) {
    constexpr std::array forbidden{"\\"sv, "\0"sv, "/./"sv, "/../"sv, "//"sv};
    // The forbidden texts miss a dot segment at the very end, so "/a/.." is caught only by the
    // test of the ending.
    const bool is_valid =
        path.starts_with('/') && !path.ends_with("/.") && !path.ends_with("/..") &&
        std::ranges::all_of(forbidden, [path](StringRef text) { return path.find(text) == StringRef::npos; });
    return is_valid ? Error::ok : Error::invalid_file_path;
}

std::string CustomFileHelpers::getInternalBaseName(StringRef path) {
    // Without a slash, npos + 1 wraps to 0: "a.txt" is then all base name, and its directory name
    // is empty.
    return std::string(path.substr(path.rfind('/') + 1));
}

std::string CustomFileHelpers::getInternalDirName(StringRef path) {
    return std::string(path.substr(0, path.rfind('/') + 1));
}

std::string CustomFileHelpers::getBaseName(std::string path) {
    // basename may write into its argument, hence the parameter by value.
    return basename(path.data());
}

std::string CustomFileHelpers::getDirName(std::string path) {
    return dirname(path.data());
}

std::string CustomFileHelpers::remove_trailing_dir_seperator(std::string path) {
    if (path.ends_with('/') || path.ends_with('\\')) path.pop_back();
    return path;
}

std::string CustomFileHelpers::convertDirSeperator(std::string path) {
    std::ranges::replace(path, '\\', dirSeperator());
    return path;
}

bool CustomFileHelpers::isFileNameOnly(StringRef path) {
    return !path.empty() && path.find_first_of("/\\\0"sv) == StringRef::npos;
}

} // namespace com::zentravox
