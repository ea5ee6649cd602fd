#include <optional>
#include <string>
#include <vector>

#include "server/virtual_server/commands/handlers.hpp"
#include "server/virtual_server/files/file_store.hpp"
#include "server/virtual_server/files/transfers.hpp"

namespace com::zentravox::server::handle {
namespace {

/// Runs a command for which the library must have a file manager.
Error with_files(Server_Context& server, const Command& command, auto body,
                 Error without_manager = Error::not_implemented) {
    serverlib::FileManager* manager = server.services.file_transfers.file_manager();
    if (!manager) return without_manager;
    auto sender = Invoker::find(server, command.sender);
    return sender ? body(File_Request(server, *manager, std::move(*sender))) : Error::invalid_client_id;
}

Error read_channel(const ParameterParser& command, Channel_Path& path) {
    if (auto error = command.get("cid", path.channel)) return error;
    return command.get("cpw", path.password);
}

Error read_path(const ParameterParser& command, std::string_view name, Channel_Path& path) {
    if (auto error = read_channel(command, path)) return error;
    return command.get(name, path.name);
}

Error read_wish(const Command& command, Transfer_Wish& wish) {
    if (auto error = command.get("clientftfid", wish.client_transfer_id)) return error;
    if (auto error = read_path(command, "name", wish.path)) return error;
    return command.get_if_given("proto", wish.protocol);
}

} // namespace

Error ftinitupload(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        Upload_Wish wish;
        if (auto error = read_wish(command, wish)) return error;
        if (auto error = command.get("size", wish.size)) return error;
        if (auto error = command.get("overwrite", wish.overwrite)) return error;
        if (auto error = command.get("resume", wish.resume)) return error;
        return initFileUpload(request, wish);
    });
}

Error ftinitdownload(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        Transfer_Wish wish;
        std::uint64_t position = 0;
        if (auto error = read_wish(command, wish)) return error;
        if (auto error = command.get("seekpos", position)) return error;
        return initFileDownload(request, wish, position);
    });
}

Error ftgetfilelist(Server_Context& server, const Command& command) {
    const auto list = [&](const File_Request& request) {
        Channel_Path folder;
        if (auto error = read_path(command, "path", folder)) return error;
        return sendFileList(request, folder, command.getOptionalParamValue("return_code"));
    };
    return with_files(server, command, list, Error::database_empty_result_set);
}

Error ftgetfileinfo(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        std::vector<Channel_Path> paths;
        for (const ParameterParser& set : MultiParameterParser(command)) {
            if (auto error = read_path(set, "name", paths.emplace_back())) return error;
        }
        return sendFileInfo(request, paths);
    });
}

Error ftstop(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        std::uint16_t server_transfer_id = 0;
        std::uint16_t client_transfer_id = 0;
        bool delete_file = false;
        if (auto error = command.get("serverftfid", server_transfer_id)) return error;
        if (auto error = command.get_if_given("clientftfid", client_transfer_id)) return error;
        if (auto error = command.get("delete", delete_file)) return error;
        stopFileTransfer(request, server_transfer_id, client_transfer_id, delete_file);
        return Error::ok;
    });
}

Error ftlist(Server_Context& server, const Command& command) {
    return with_files(server, command, sendFileTransferList);
}

Error ftdeletefile(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        Channel_Path channel;
        std::vector<std::string> names;
        if (auto error = read_channel(command, channel)) return error;
        if (auto error = command.get_from_each_set("name", names)) return error;
        return deleteFiles(request, channel, names);
    });
}

Error ftcreatedir(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        Channel_Path path;
        if (auto error = read_path(command, "dirname", path)) return error;
        return createFileDirectory(request, path);
    });
}

Error ftrenamefile(Server_Context& server, const Command& command) {
    return with_files(server, command, [&](const File_Request& request) {
        Channel_Path from;
        if (auto error = read_path(command, "oldname", from)) return error;
        Channel_Path to = from;
        if (auto error = command.get_if_given("tcid", to.channel)) return error;
        if (auto error = command.get_if_given("tcpw", to.password)) return error;
        if (auto error = command.get("newname", to.name)) return error;

        const bool names_target_channel = command.existsParam("tcid");
        if (names_target_channel != command.existsParam("tcpw")) return Error::missing_required_parameter;
        return renameFile(request, from, to, names_target_channel);
    });
}

} // namespace com::zentravox::server::handle
