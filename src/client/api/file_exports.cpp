// Starting and halting transfers, and the requests about a server's files.

#include <string>
#include <utility>

#include "client/api/frame.hpp"
#include "client/filetransfer/commands.hpp"
#include "client/filetransfer/file_manager.hpp"
#include "common/files/file_helpers.hpp"

using namespace com::zentravox;
using namespace com::zentravox::client;
using namespace com::zentravox::client::api;
using namespace com::zentravox::clientlib;

namespace {

// Sent in the requests of both directions, so uploads and downloads name the same protocol.
constexpr uint64_t transfer_protocol = 1;

// Each command here that carries a password gets it through this function, so none holds the clear
// text. The encryption is a method of the handler, which is why the requests are built inside a
// handler's frame.
std::string hashed(const Handler& handler, const char* password) {
    return handler.encryptClientPassword(std::string(text_or(password)));
}

// Gives the folder a closing slash if it has none, so that both ways to write it come out alike:
// "/tmp" becomes "/tmp/", and "/tmp/" stays. The remote path is split into its name and its
// directory.
Transfer_Names split_names(const std::string& remote_path, const char* directory) {
    std::string local_folder(text_or(directory));
    if (!local_folder.ends_with('/')) local_folder += '/';
    return {std::move(local_folder), CustomFileHelpers::getInternalBaseName(remote_path),
            CustomFileHelpers::getInternalDirName(remote_path)};
}

/// The server that the handler is connected to now, which a transfer asked for now belongs to.
Remote_Place place_of(ClientLibPrivate& library, uint64_t handlerID, uint64_t channelID, const char* password) {
    const auto handler = library.getServerConnectionHandler(handlerID);
    // An unknown handler gives an empty place and no error: the callers run in with_library, and
    // still hand the handler ID to the file manager.
    if (!handler) return {};
    // The password is hashed now, so that what waits for the file to open holds only the hash.
    return {handler->connection_attempt(), channelID, hashed(*handler, password)};
}

/// What asks the server for a transfer once its file is open, which is after the host's call has returned.
///
/// If the connection of `place` has ended by the time the file is open, the request is not sent, to whatever server
/// the handler may have connected to since.
/// @param build  Makes the command of the transfer's two records and the hashed password.
commonlib::Transfer_Ready ask_server(ClientLibPrivate& library, uint64_t handlerID, const Remote_Place& place,
                                     const char* returnCode, auto build) {
    // Runs later, so it captures by value what it needs, the return code as a string of its own
    // because the host's pointer need not outlive the call. Only the library is held by reference,
    // and must outlive this function object.
    return [&library, handlerID, build, place, return_code = std::string(text_or(returnCode))](const auto& file,
                                                                                               const auto& sizes) {
        // Found again by its ID, as the handler may have been removed while the file was being
        // opened. No handle is captured for the time between, so the waiting request does not
        // prolong the handler's life.
        const auto handler = library.getServerConnectionHandler(handlerID);
        if (!handler) return; // Its end has ended the transfer.
        // The command is made this late because it needs the transfer's ID and sizes, which come
        // with the two records.
        const auto command = build(*file, sizes, place.password_hash);
        // The host's call has returned by now, so a failure to send cannot be its result: the
        // transfer is cancelled with the error instead.
        if (auto error = handler->sendCommandPacketOnConnection(place.connection, command, return_code.c_str())) {
            library.file_manager().cancel(handlerID, file->transfer_id, true, error);
        }
    };
}

/// Sends the command that `build` makes for a handler.
unsigned request(uint64_t handlerID, Arguments arguments, const char* returnCode, auto build) noexcept {
    // The command is built only once the handler is found and the arguments are valid, so `build`
    // may read the host's pointers that its caller listed in required.
    return with_handler(handlerID, arguments,
                        [&](Handler& handler) { return handler.sendCommandPacket(build(handler), returnCode); });
}

} // namespace

unsigned zvxclient_sendFile(uint64_t handlerID, uint64_t channelID, const char* channelPassword, const char* file,
                            int overwrite, int resume, const char* sourceDirectory, uint16_t* result,
                            const char* returnCode) {
    // Tested ahead of the frame to give an error of its own. A null file is therefore reported
    // even if the library does not run.
    if (!file) return ERROR_invalid_file_name;
    // Captures by value, since it runs after this function has returned. For an upload, overwrite
    // and resume go into the command, so it is the server that gets them.
    const auto build = [=](const auto& names, const auto& sizes, const std::string& password) {
        return create_servermessage_ftinitupload(names.transfer_id, names.get_remote_filename(), sizes.local_size,
                                                 channelID, password, overwrite, resume, transfer_protocol);
    };
    return with_library(handlerID, required(result), [&](ClientLibPrivate& library) {
        // Reading the first character relies on the null test above. "docs/a.txt" becomes
        // "/docs/a.txt", while a path that begins with a slash or a backslash stays as it is.
        const bool is_absolute = *file == '/' || *file == '\\';
        // Taken once and used twice, so that the file manager and the later request refer to the
        // same connection.
        const Remote_Place place = place_of(library, handlerID, channelID, channelPassword);
        return library.file_manager().create_upload(split_names(concat(is_absolute ? "" : "/", file), sourceDirectory),
                                                    handlerID, *result,
                                                    ask_server(library, handlerID, place, returnCode, build), place);
    });
}

unsigned zvxclient_requestFile(uint64_t handlerID, uint64_t channelID, const char* channelPassword, const char* file,
                               int overwrite, int resume, const char* destinationDirectory, uint16_t* result,
                               const char* returnCode) {
    if (!file) return ERROR_invalid_file_name;
    // A download writes the local file, so overwrite and resume are not in this command but go to
    // create_download. The server gets the local size instead.
    const auto build = [=](const auto& names, const auto& sizes, const std::string& password) {
        return create_servermessage_ftinitdownload(names.transfer_id, names.get_remote_filename(), channelID, password,
                                                   sizes.local_size, transfer_protocol);
    };
    return with_library(handlerID, required(result), [&](ClientLibPrivate& library) {
        return library.file_manager().create_download(
            split_names(file, destinationDirectory), handlerID, overwrite, resume, *result,
            ask_server(library, handlerID, place_of(library, handlerID, channelID, channelPassword), returnCode,
                       build));
    });
}

// Halts in two steps: the file manager stops the transfer and reports what it knows of the
// server's side, then the server is told. handlerID serves only for the log's warning; the stop
// record says which server is meant.
unsigned zvxclient_haltTransfer(uint64_t handlerID, uint16_t transferID, int deleteUnfinishedFile,
                                const char* returnCode) {
    return with_library(handlerID, {}, [&](ClientLibPrivate& library) {
        const Stop_Info stop = library.file_manager().halt_transfer(transferID, deleteUnfinishedFile, returnCode);
        // Without a server transfer ID there is nothing to name in the stop command, so the file
        // manager's result is final.
        if (stop.error || stop.server_transfer_id == 0) return stop.error;
        // The transfer ID is the library's own, and the server's ID means something to the transfer's server alone.
        const auto handler = library.getServerConnectionHandler(stop.server_id);
        // The file manager has halted the transfer without an error by now, so this result means
        // only that the server was not told.
        if (!handler) return Error::invalid_server_connection_handler_id;
        return handler->sendCommandPacket(
            create_servermessage_ftstop(stop.server_transfer_id, transferID, stop.delete_file), returnCode);
    });
}

unsigned zvxclient_requestFileList(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                   const char* path, const char* returnCode) {
    // The channel password is not among the required arguments, here or in the requests below;
    // hashed takes it as it comes.
    return request(handlerID, required(path), returnCode, [&](const Handler& handler) {
        return create_servermessage_ftgetfilelist(channelID, hashed(handler, channelPassword), path);
    });
}

unsigned zvxclient_requestFileInfo(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                   const char* file, const char* returnCode) {
    return request(handlerID, required(file), returnCode, [&](const Handler& handler) {
        // The command starts out without an entry; channel, password and file together form the
        // one that is appended.
        ParameterBuilder command = create_servermessage_ftgetfileinfo();
        append_servermessage_ftgetfileinfo(command, channelID, hashed(handler, channelPassword), file);
        return command;
    });
}

unsigned zvxclient_requestDeleteFile(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                     const char* const* files, const char* returnCode) {
    return request(handlerID, required(files), returnCode, [&](const Handler& handler) {
        // Channel and password stand once at the head of the command and hold for all its files,
        // so one call deletes in one channel only.
        ParameterBuilder command = create_servermessage_ftdeletefile(channelID, hashed(handler, channelPassword));
        // Adds an entry for each file of the host's list. They go out as a single command with a
        // single return code.
        for (const char* file : list_from_host(files)) append_servermessage_ftdeletefile(command, file);
        return command;
    });
}

unsigned zvxclient_requestCreateDirectory(uint64_t handlerID, uint64_t channelID, const char* channelPassword,
                                          const char* directoryPath, const char* returnCode) {
    return request(handlerID, required(directoryPath), returnCode, [&](const Handler& handler) {
        return create_servermessage_ftcreatedir(channelID, hashed(handler, channelPassword), directoryPath);
    });
}

unsigned zvxclient_requestRenameFile(uint64_t handlerID, uint64_t fromChannelID, const char* fromChannelPassword,
                                     uint64_t toChannelID, const char* toChannelPassword, const char* oldFile,
                                     const char* newFile, const char* returnCode) {
    return request(handlerID, required(oldFile, newFile), returnCode, [&](const Handler& handler) {
        const std::string password = hashed(handler, fromChannelPassword);
        // A target of 0 means that the file stays in its channel: both target fields are left
        // empty and toChannelPassword is ignored. For channel 5 the command gets 5, its password
        // hash, two empty fields and the two names.
        if (toChannelID == 0)
            return create_servermessage_ftrenamefile(fromChannelID, password, {}, {}, oldFile, newFile);
        // A null target password stays an empty text and is not hashed, whereas
        // fromChannelPassword goes through hashed in either case.
        const std::string target_password = toChannelPassword ? hashed(handler, toChannelPassword) : std::string();
        return create_servermessage_ftrenamefile(fromChannelID, password, toChannelID, target_password, oldFile,
                                                 newFile);
    });
}
