#include "server/virtual_server/files/file_request.hpp"

#include "common/files/file_helpers.hpp"
#include "server/virtual_server/file_paths.hpp"
#include "server/virtual_server/passwords.hpp"

namespace com::zentravox::server {

Error File_Request::check_channel(const Channel_Path& path) const {
    if (!server.tree->getChannel(path.channel)) return Error::invalid_channel_id;
    return checkChannelPassword(server, sender.id(), path.channel, path.password);
}

Error File_Request::ask_to_delete(ChannelID channel, const std::vector<std::string>& names) const {
    std::vector<const char*> texts;
    for (const std::string& name : names) texts.push_back(name.c_str());
    const ServerLibFileTransferDeleteFileArgs record{
        .channel = channel, .count = static_cast<int>(texts.size()), .names = texts.data()};
    return sender.ask(&Server_Permissions::fileTransferDeleteFile, record);
}

Error File_Request::ask_to_replace(const Channel_Path& path, const Stored_File& file) const {
    if (!CustomFileHelpers::fileExists(file.full_path())) return Error::ok;
    if (auto error = check_channel(path)) return error;
    return ask_to_delete(path.channel, {path.name});
}

Error File_Request::locate(const Channel_Path& path, File_Action action, Stored_File& file) const {
    // The host would see only what comes before a NUL, and hand that back as the whole name.
    if (path.name.find('\0') != path.name.npos) return Error::invalid_file_path;
    file.name = path.name;
    if (auto error = resolveFilePath(server, sender.id(), path.channel, action, file)) return error;
    if (!sender.client()) return Error::invalid_client_id;
    if (file.directory.empty()) return Error::channel_does_not_support_filetransfers;
    return CustomFileHelpers::isInternalPathValid(file.name);
}

bool is_normal_client(const Server_Context& server, ClientID id) {
    const Client* client = server.tree->getClient(id);
    return client && client->isNormalClient();
}

ParameterBuilder file_notification(const Server_Context& server, ClientID client, std::string_view name) {
    return ParameterBuilder(is_normal_client(server, client) ? name : "");
}

} // namespace com::zentravox::server
