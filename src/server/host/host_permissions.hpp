#pragma once

#include <zentravox/server_callbacks.h>

#include "server/virtual_server/hooks/server_permissions.hpp"

namespace com::zentravox {

/// The library asks its host nothing but what the virtual servers ask.
using ServerLibCallbackInterface = server::Server_Permissions;

/// Puts the questions to the host, through its own copy of the host's table. A null member is no answer.
class ServerLibFunctionsCallbackImpl final : public ServerLibCallbackInterface {
public:
    explicit ServerLibFunctionsCallbackImpl(const ServerLibFunctions& functions) : m_host(functions) {}

    Answer clientCanConnect(std::uint64_t serverID, const Client& client) override;
    Answer clientUpdate(std::uint64_t serverID, const Client& client, const Variables& proposed) override;
    Answer clientKickFromChannel(std::uint64_t serverID, const Client& client, Clients targets,
                                 const std::string& reason) override;
    Answer clientKickFromServer(std::uint64_t serverID, const Client& client, Clients targets,
                                const std::string& reason) override;
    Answer clientMove(std::uint64_t serverID, const Client& client, Clients targets, ChannelID channel,
                      const std::string& reason) override;
    Answer sendTextMessage(std::uint64_t serverID, const Client& client, TextTarget mode, std::uint64_t target,
                           const std::string& text) override;
    Answer serverRequestConnectionInfo(std::uint64_t serverID, const Client& client) override;
    Answer sendConnectionInfo(std::uint64_t serverID, const Client& client, const Client& target,
                              bool& may_view_address) override;

    Answer clientCanGetChannelDescription(std::uint64_t serverID, const Client& client) override;
    Answer channelCreate(std::uint64_t serverID, const Client& client, ChannelID parent,
                         const Variables& proposed) override;
    Answer channelEdit(std::uint64_t serverID, const Client& client, const Channel& channel,
                       const Variables& proposed) override;
    Answer channelMove(std::uint64_t serverID, const Client& client, ChannelID channel, ChannelID parent) override;
    Answer channelDelete(std::uint64_t serverID, const Client& client, ChannelID channel) override;
    Answer channelSubscribe(std::uint64_t serverID, const Client& client, ChannelID channel) override;

    Answer fileTransferInitUpload(std::uint64_t serverID, const Client& client,
                                  const ServerLibFileTransferInitUploadArgs& request) override;
    Answer fileTransferInitDownload(std::uint64_t serverID, const Client& client,
                                    const ServerLibFileTransferInitDownloadArgs& request) override;
    Answer fileTransferGetFileInfo(std::uint64_t serverID, const Client& client,
                                   const ServerLibFileTransferGetFileInfoArgs& request) override;
    Answer fileTransferGetFileList(std::uint64_t serverID, const Client& client,
                                   const ServerLibFileTransferGetFileListArgs& request) override;
    Answer fileTransferDeleteFile(std::uint64_t serverID, const Client& client,
                                  const ServerLibFileTransferDeleteFileArgs& request) override;
    Answer fileTransferCreateDirectory(std::uint64_t serverID, const Client& client,
                                       const ServerLibFileTransferCreateDirectoryArgs& request) override;
    Answer fileTransferRenameFile(std::uint64_t serverID, const Client& client,
                                  const ServerLibFileTransferRenameFileArgs& request) override;
    Error transformFilePath(std::uint64_t serverID, ClientID client, ChannelID channel, server::File_Action action,
                            server::File_Location& location) override;

    Answer hashPassword(std::uint64_t serverID, const std::string& plaintext, std::string& hash) override;
    Answer serverPasswordCheck(std::uint64_t serverID, const Client& client, const std::string& password) override;
    Answer channelPasswordCheck(std::uint64_t serverID, const Client& client, ChannelID channel,
                                const std::string& password) override;

private:
    const ServerLibFunctions m_host;
};

} // namespace com::zentravox
