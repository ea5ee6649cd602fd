#include "server/virtual_server/files/file_store.hpp"

#include "common/files/file_helpers.hpp"
#include "common/text/string_helper.hpp"
#include "server/filetransfer/file_list_manager.hpp"

namespace com::zentravox::server {
namespace {

std::string quoted(const Stored_File& file) {
    return StringHelper::quotestring(file.full_path());
}

/// The channel's own directory is not the client's to remove.
bool is_channel_directory(const Stored_File& file) {
    return file.name == "/";
}

ParameterBuilder notification(const File_Request& request, std::string_view name, ChannelID channel) {
    return file_notification(request.server, request.sender.id(), name).add("cid", channel);
}

void notify(const File_Request& request, const ParameterBuilder& command) {
    request.server.notify.client(request.sender.id(), command);
}

Error send_info(const File_Request& request, const Channel_Path& path) {
    Stored_File file;
    Error error = request.locate(path, File_Action::file_info, file);
    const std::uint64_t size = error ? 0 : CustomFileHelpers::getUnopenedFileSize(file.full_path(), error);
    const std::uint64_t changed = error ? 0 : CustomFileHelpers::getUnopenedFileDateTime(file.full_path(), error);
    if (error) return error;
    notify(request, notification(request, "notifyfileinfo", path.channel)
                        .add("name", file.name)
                        .add("size", size)
                        .add("datetime", changed));
    return Error::ok;
}

void append_entries(const File_Request& request, std::string folder,
                    const std::vector<serverlib::File_List_Entry>& entries, ParameterBuilder& list) {
    if (!folder.ends_with('/')) folder += '/';
    const auto uploads = request.file_manager.collectRunningUploads(request.server.id, folder);
    for (const auto& entry : entries) {
        list.add("name", entry.name).add("size", entry.size).add("datetime", entry.datetime).add("type", entry.type);
        if (const auto upload = uploads.find(entry.name); upload != uploads.end())
            list.add("incompletesize", upload->second);
        list.nextParameterSet();
    }
}

Error delete_one(const File_Request& request, const Channel_Path& path) {
    Stored_File file;
    if (auto error = request.locate(path, File_Action::remove, file)) return error;
    const std::string stored = file.full_path();
    if (is_channel_directory(file)) return Error::invalid_file_path;
    if (request.file_manager.is_being_uploaded(stored)) return Error::file_already_in_use;
    if (!CustomFileHelpers::fileExists(stored) && !CustomFileHelpers::directoryExists(stored))
        return Error::invalid_file_path;
    if (!CustomFileHelpers::deleteFile(stored)) return Error::file_input_output_error;
    request.log(file, "file deleted from (id:", path.channel, "), ", quoted(file), " by client ",
                request.sender.log_text());
    return Error::ok;
}

Error ask_to_rename(const File_Request& request, const Channel_Path& from, const Channel_Path& to,
                    bool names_target_channel) {
    if (auto error = request.check_channel(from)) return error;
    ServerLibFileTransferRenameFileArgs record{
        .fromChannel = from.channel, .oldName = from.name.c_str(), .newName = to.name.c_str()};
    if (names_target_channel) {
        if (auto error = request.check_channel(to)) return error;
        record.flags = FT_RENAME_TO_OTHER_CHANNEL;
        record.toChannel = to.channel;
    }
    return request.sender.ask(&Server_Permissions::fileTransferRenameFile, record);
}

} // namespace

Error sendFileInfo(const File_Request& request, const std::vector<Channel_Path>& paths) {
    std::vector<ServerLibChannelFile> files;
    for (const Channel_Path& path : paths) {
        if (auto error = request.check_channel(path)) return error;
        files.push_back({path.channel, path.name.c_str()});
    }
    const ServerLibFileTransferGetFileInfoArgs record{.count = static_cast<int>(files.size()), .files = files.data()};
    if (auto error = request.sender.ask(&Server_Permissions::fileTransferGetFileInfo, record)) return error;

    for (const Channel_Path& path : paths) {
        if (auto error = send_info(request, path)) return error;
    }
    return Error::ok;
}

Error sendFileList(const File_Request& request, const Channel_Path& folder,
                   const std::optional<std::string>& return_code) {
    const ServerLibFileTransferGetFileListArgs record{.channel = folder.channel, .path = folder.name.c_str()};
    if (auto error = request.ask_in_channel(folder, &Server_Permissions::fileTransferGetFileList, record)) return error;
    Stored_File stored;
    if (auto error = request.locate(folder, File_Action::file_list, stored)) return error;

    Error error;
    const auto entries = serverlib::FileListManager::getFileList(stored.full_path(), error);
    if (error) return error;
    if (entries.empty()) return Error::database_empty_result_set;

    ParameterBuilder list = notification(request, "notifyfilelist", folder.channel).add("path", folder.name);
    if (return_code) list.add("return_code", *return_code);
    append_entries(request, stored.full_path(), entries, list);
    notify(request, list);
    notify(request, notification(request, "notifyfilelistfinished", folder.channel).add("path", folder.name));
    return Error::ok;
}

Error createFileDirectory(const File_Request& request, const Channel_Path& path) {
    const ServerLibFileTransferCreateDirectoryArgs record{.channel = path.channel, .dirname = path.name.c_str()};
    if (auto error = request.ask_in_channel(path, &Server_Permissions::fileTransferCreateDirectory, record))
        return error;
    Stored_File directory;
    if (auto error = request.locate(path, File_Action::create_directory, directory)) return error;
    if (auto error = CustomFileHelpers::createDirectory(directory.full_path())) return error;
    request.log(directory, "file directory ", quoted(directory), " created by client ", request.sender.log_text(),
                " in (id:", path.channel, ")");
    return Error::ok;
}

Error deleteFiles(const File_Request& request, const Channel_Path& channel, const std::vector<std::string>& names) {
    if (auto error = request.check_channel(channel)) return error;
    if (auto error = request.ask_to_delete(channel.channel, names)) return error;
    for (const std::string& name : names) {
        if (auto error = delete_one(request, {.channel = channel.channel, .name = name})) return error;
    }
    return Error::ok;
}

Error renameFile(const File_Request& request, const Channel_Path& from, const Channel_Path& to,
                 bool names_target_channel) {
    if (auto error = ask_to_rename(request, from, to, names_target_channel)) return error;
    Stored_File source;
    Stored_File target;
    if (auto error = request.locate(from, File_Action::rename, source)) return error;
    if (auto error = request.locate(to, File_Action::rename, target)) return error;

    if (is_channel_directory(source)) return Error::invalid_file_path;
    if (CustomFileHelpers::directoryExists(target.full_path())) return Error::file_already_exists;
    for (const Stored_File* file : {&source, &target}) {
        if (request.file_manager.is_being_uploaded(file->full_path())) return Error::file_already_in_use;
    }
    if (auto error = source.full_path() == target.full_path() ? Error::ok : request.ask_to_replace(to, target))
        return error;
    if (!CustomFileHelpers::renameFile(source.full_path(), target.full_path())) return Error::file_input_output_error;

    request.log(source.log_action ? source : target, "file renamed/moved from (id:", from.channel, "), ",
                quoted(source), " to (id:", names_target_channel ? to.channel : 0, "), ", quoted(target), " by client ",
                request.sender.log_text());
    return Error::ok;
}

} // namespace com::zentravox::server
