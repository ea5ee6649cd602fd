/*
 * Works out the directories for the files of a server and its channels, and creates them. The two
 * setup actions derive a directory from the server's file base, while other actions read the path
 * stored in the channel. Creation starts with the server's directory, goes on to the channels and
 * stores each new path in its channel, where later calls of `resolveFilePath` find it.
 */
#include "server/virtual_server/file_paths.hpp"

#include "common/files/file_helpers.hpp"
#include "strings/concat.hpp"

namespace com::zentravox::server {
namespace {

bool is_setup(File_Action action) {
    return action == File_Action::init_server || action == File_Action::init_channel;
}

Error find_directory(const Server_Context& server, ChannelID channelID, File_Action action, std::string& directory) {
    if (is_setup(action)) {
        directory = server.properties.getVariableAsString(VIRTUALSERVER_FILEBASE);
        // With the base `files` and channel 5, this gives `files`, the separator and `channel_5`.
        // The channel is not looked up, so its path can be worked out whether or not it exists.
        if (action == File_Action::init_channel)
            directory += concat(CustomFileHelpers::dirSeperator(), "channel_", channelID);
    } else if (const Channel* channel = server.tree->getChannel(channelID)) {
        directory = channel->getVariableAsString(CHANNEL_FILEPATH);
    } else {
        return Error::invalid_channel_id;
    }
    // A length equal to `buffer_size` is refused too, which leaves room for a terminating null
    // within that size.
    if (directory.size() >= File_Location::buffer_size) return Error::invalid_parameter_size;
    return directory.empty() ? Error::channel_does_not_support_filetransfers : Error::ok;
}

std::string setup_path(Server_Context& server, ChannelID channel, File_Action action) {
    File_Location location;
    // Setup actions reach the host even with client 0, so the result may differ from the derived
    // directory. An error of any kind becomes an empty string.
    return resolveFilePath(server, 0, channel, action, location) ? std::string() : location.directory;
}

Error ensure_directory(const std::string& path) {
    const Error error = CustomFileHelpers::createDirectory(path);
    // A directory that is already there counts as success, so creation can be repeated.
    return error == Error::file_already_exists ? Error::ok : error;
}

void createChannelFileTransferDirectories(Server_Context& server) {
    for (const ChannelID id : server.channel_ids()) {
        const Channel* channel = server.tree->getChannel(id);
        // A channel whose stored directory exists keeps it, even if its path would now be derived
        // differently.
        if (!channel || CustomFileHelpers::directoryExists(channel->getVariableAsString(CHANNEL_FILEPATH))) continue;

        // This asks the host, which may delete the channel. `channel` must not be used from here
        // on, and the ID is looked up again before the path is stored.
        const std::string path = channelFilePath(server, id);
        if (auto error = ensure_directory(path)) {
            server.logger.error("Unable to create virtualserver channel(cid: ", id,
                                ") filetransfer directory : ", error.message());
        } else if (Channel* owner = server.tree->getChannel(id)) {
            owner->setVariableAsString(CHANNEL_FILEPATH, path);
        }
    }
}

} // namespace

Error resolveFilePath(Server_Context& server, ClientID client, ChannelID channel, File_Action action,
                      File_Location& location) {
    if (location.name.size() >= File_Location::buffer_size) return Error::invalid_parameter_size;
    if (auto error = find_directory(server, channel, action, location.directory)) return error;
    // Without a client there is no one to ask the host about, so the stored directory stands as it
    // is.
    if (client == 0 && !is_setup(action)) return Error::ok;
    return server.services.permissions.transformFilePath(server.id, client, channel, action, location);
}

std::string getServerFilePath(Server_Context& server) {
    return setup_path(server, 0, File_Action::init_server);
}

std::string channelFilePath(Server_Context& server, ChannelID channel) {
    return setup_path(server, channel, File_Action::init_channel);
}

Error createFileTransferDirectory(Server_Context& server) {
    const std::string path = getServerFilePath(server);
    // Without the server's directory nothing else is tried. A failure for a single channel is only
    // logged, and the loop goes on to the next.
    if (ensure_directory(path)) {
        Log_Channel{"VirtualServer", server.id}.error("Unable to create virtualserver filetransfer directory : ", path);
        return Error::invalid_file_path;
    }
    createChannelFileTransferDirectories(server);
    return Error::ok;
}

} // namespace com::zentravox::server
