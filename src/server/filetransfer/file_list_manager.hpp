#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/errors/error.hpp"

namespace com::zentravox::serverlib {

struct File_List_Entry {
    enum Type : int { folder, file };

    std::string name;
    std::uint64_t size = 0; ///< 0 for a folder.
    Type type = folder;
    std::int64_t datetime = 0; ///< Of the last change, in seconds since 1970.
};

class FileListManager {
public:
    /// The files and folders in a folder, unsorted, with links followed. An entry that cannot be examined is logged
    /// and left out. Sets `error` to `file_not_found`, to `file_input_output_error` or to success.
    static std::vector<File_List_Entry> getFileList(const std::string& path, Error& error);
};

} // namespace com::zentravox::serverlib
