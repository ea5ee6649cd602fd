#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <zentravox/server_callbacks.h>
#include <zentravox/types.h>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/errors/error.hpp"
#include "server/virtual_server/hooks/server_file_transfers.hpp"

namespace com::zentravox::server {

/// What a virtual server asks its host. This base answers only what no host is asked.
///
/// A question is asked under the server lock, before anything has changed, and not at all for what the server or the
/// host does itself. The host may call back into the server, which can destroy the objects passed: take what is needed
/// of them first. Each question begins with the server's ID and the client that wants something.
class Server_Permissions {
public:
    /// An error refuses with that code. No answer allows, or leaves the matter to the server's own method.
    using Answer = std::optional<Error>;
    using Clients = std::span<const Client* const>;

    virtual ~Server_Permissions() = default;

    /// @name Clients
    /// @{
    virtual Answer clientCanConnect(std::uint64_t, const Client&) { return {}; }

    /// Also asked when the host edits a client.
    virtual Answer clientUpdate(std::uint64_t, const Client&, const Variables& /*proposed*/) { return {}; }

    virtual Answer clientKickFromChannel(std::uint64_t, const Client&, Clients, const std::string& /*reason*/) {
        return {};
    }
    virtual Answer clientKickFromServer(std::uint64_t, const Client&, Clients, const std::string& /*reason*/) {
        return {};
    }

    /// A client that moves itself is in the list.
    virtual Answer clientMove(std::uint64_t, const Client&, Clients, ChannelID, const std::string& /*reason*/) {
        return {};
    }

    /// The target is a client, a channel or, for the whole server, 0.
    virtual Answer sendTextMessage(std::uint64_t, const Client&, TextTarget, std::uint64_t /*target*/,
                                   const std::string& /*text*/) {
        return {};
    }

    virtual Answer serverRequestConnectionInfo(std::uint64_t, const Client&) { return {}; }

    /// `may_view_address` is true on entry.
    virtual Answer sendConnectionInfo(std::uint64_t, const Client&, const Client& /*target*/,
                                      bool& /*may_view_address*/) {
        return {};
    }
    /// @}

    /// @name Channels
    /// A parent of 0 is the top level.
    /// @{
    virtual Answer clientCanGetChannelDescription(std::uint64_t, const Client&) { return {}; }
    virtual Answer channelCreate(std::uint64_t, const Client&, ChannelID /*parent*/, const Variables& /*proposed*/) {
        return {};
    }
    virtual Answer channelEdit(std::uint64_t, const Client&, const Channel&, const Variables& /*proposed*/) {
        return {};
    }
    virtual Answer channelMove(std::uint64_t, const Client&, ChannelID, ChannelID /*parent*/) { return {}; }
    virtual Answer channelDelete(std::uint64_t, const Client&, ChannelID) { return {}; }
    virtual Answer channelSubscribe(std::uint64_t, const Client&, ChannelID) { return {}; }
    /// @}

    /// @name Files
    /// Deleting is also asked about when an upload or a rename would replace a file.
    /// @{
    virtual Answer fileTransferInitUpload(std::uint64_t, const Client&, const ServerLibFileTransferInitUploadArgs&) {
        return {};
    }
    virtual Answer fileTransferInitDownload(std::uint64_t, const Client&,
                                            const ServerLibFileTransferInitDownloadArgs&) {
        return {};
    }
    virtual Answer fileTransferGetFileInfo(std::uint64_t, const Client&, const ServerLibFileTransferGetFileInfoArgs&) {
        return {};
    }
    virtual Answer fileTransferGetFileList(std::uint64_t, const Client&, const ServerLibFileTransferGetFileListArgs&) {
        return {};
    }
    virtual Answer fileTransferDeleteFile(std::uint64_t, const Client&, const ServerLibFileTransferDeleteFileArgs&) {
        return {};
    }
    virtual Answer fileTransferCreateDirectory(std::uint64_t, const Client&,
                                               const ServerLibFileTransferCreateDirectoryArgs&) {
        return {};
    }
    virtual Answer fileTransferRenameFile(std::uint64_t, const Client&, const ServerLibFileTransferRenameFileArgs&) {
        return {};
    }

    /// Whether a client may list everybody's transfers. The library's interface gives a host no way to allow it.
    virtual Answer fileTransferList(std::uint64_t, const Client&) { return Error::not_implemented; }

    /// Lets the host rewrite a location, or refuse the action. Also asked for the server itself, as client 0.
    virtual Error transformFilePath(std::uint64_t, ClientID, ChannelID, File_Action, File_Location&) {
        return Error::ok;
    }
    /// @}

    /// @name Passwords
    /// @{
    /// Makes the form in which clients send a password. Without an answer that is the Base64 of its SHA-1.
    virtual Answer hashPassword(std::uint64_t, const std::string& /*plaintext*/, std::string& /*hash*/) { return {}; }

    /// These get the password as the client sent it. An answer replaces the comparison with the stored one.
    virtual Answer serverPasswordCheck(std::uint64_t, const Client&, const std::string& /*password*/) { return {}; }
    virtual Answer channelPasswordCheck(std::uint64_t, const Client&, ChannelID, const std::string& /*password*/) {
        return {};
    }
    /// @}
};

} // namespace com::zentravox::server
