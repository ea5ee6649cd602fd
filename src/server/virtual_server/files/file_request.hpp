#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/filetransfer/file_manager.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {

/// A path within the files of a channel, as a client sends it.
struct Channel_Path {
    ChannelID channel = 0;
    std::string password;
    std::string name;
};

/// Where such a path leads, once the host has had its say.
struct Stored_File : File_Location {
    std::string full_path() const { return directory + name; }
};

/// The steps that all of a client's requests about files are made of. Any of them may call the host.
class File_Request {
public:
    File_Request(Server_Context& context, serverlib::FileManager& manager, Invoker from)
        : server(context), file_manager(manager), sender(std::move(from)) {}

    /// Whether the channel is there and the password right.
    Error check_channel(const Channel_Path& path) const;

    /// Checks the channel, and then puts a question to the host.
    Error ask_in_channel(const Channel_Path& path, auto question, const auto& record) const {
        if (auto error = check_channel(path)) return error;
        return sender.ask(question, record);
    }

    /// Checks no channel.
    Error ask_to_delete(ChannelID channel, const std::vector<std::string>& names) const;

    /// Whoever replaces a file must be allowed to delete it.
    Error ask_to_replace(const Channel_Path& path, const Stored_File& file) const;

    /// Has the host rewrite a path, and refuses one that could leave the channel's directory.
    Error locate(const Channel_Path& path, File_Action action, Stored_File& file) const;

    /// Logs an action, if both the host's hook and the server's property ask for it.
    void log(const Stored_File& file, const auto&... pieces) const {
        if (file.log_action && server.properties.getVariableAsBool(VIRTUALSERVER_LOG_FILETRANSFER))
            server.logger.info(pieces...);
    }

    Server_Context& server;
    serverlib::FileManager& file_manager;
    const Invoker sender;
};

/// Whether a client is there, and not of the kind that expects every answer to be bare parameters and an `error` line.
bool is_normal_client(const Server_Context& server, ClientID client);

/// The beginning of a notification about files, in the form that the client expects.
ParameterBuilder file_notification(const Server_Context& server, ClientID client, std::string_view name);

} // namespace com::zentravox::server
