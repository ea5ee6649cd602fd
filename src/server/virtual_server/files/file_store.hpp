#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/virtual_server/files/file_request.hpp"

// What a client can do with the files that channels hold. A list is worked off until its first failure. A file that is
// being uploaded cannot be deleted, moved or replaced, and nor can a directory above it.

namespace com::zentravox::server {

Error sendFileInfo(const File_Request& request, const std::vector<Channel_Path>& paths);
Error sendFileList(const File_Request& request, const Channel_Path& folder,
                   const std::optional<std::string>& return_code);
Error createFileDirectory(const File_Request& request, const Channel_Path& path);

/// @param channel  Its name is not read.
Error deleteFiles(const File_Request& request, const Channel_Path& channel, const std::vector<std::string>& names);

/// @param names_target_channel  Whether the client has named the channel of `to`, which is otherwise that of `from`.
Error renameFile(const File_Request& request, const Channel_Path& from, const Channel_Path& to,
                 bool names_target_channel);

} // namespace com::zentravox::server
