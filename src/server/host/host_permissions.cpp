#include "server/host/host_permissions.hpp"

#include <array>
#include <cstddef>

#include "common/properties/property_tables.hpp"
#include "server/host/host_call.hpp"
#include "server/host/host_records.hpp"

namespace com::zentravox {
namespace {

using server::Host_Records;
using Answer = ServerLibCallbackInterface::Answer;
using Clients = ServerLibCallbackInterface::Clients;

constexpr unsigned hash_buffer_size = 128;

Answer ask(auto* callback, auto... arguments) {
    if (!callback) return {};
    return Error::from_code(server::call_host(callback, arguments...));
}

/// Asks a question that begins with the server and the client.
Answer ask_for(auto* callback, std::uint64_t serverID, const Client& client, auto... arguments) {
    if (!callback) return {};
    return ask(callback, serverID, Host_Records().client(client), arguments...);
}

Answer ask_about_clients(auto* callback, std::uint64_t serverID, const Client& client, Clients targets,
                         auto... arguments) {
    if (!callback) return {};
    return ask_for(callback, serverID, client, static_cast<int>(targets.size()), Host_Records().clients(targets),
                   arguments...);
}

} // namespace

Answer ServerLibFunctionsCallbackImpl::clientCanConnect(std::uint64_t serverID, const Client& client) {
    return ask_for(m_host.onPermClientCanConnect, serverID, client);
}

Answer ServerLibFunctionsCallbackImpl::clientUpdate(std::uint64_t serverID, const Client& client,
                                                    const Variables& proposed) {
    if (!m_host.onPermClientUpdate) return {};
    return ask(m_host.onPermClientUpdate, serverID, client.getClientID(),
               Host_Records().client_changes(client, proposed));
}

Answer ServerLibFunctionsCallbackImpl::clientKickFromChannel(std::uint64_t serverID, const Client& client,
                                                             Clients targets, const std::string& reason) {
    return ask_about_clients(m_host.onPermClientKickFromChannel, serverID, client, targets, reason.c_str());
}

Answer ServerLibFunctionsCallbackImpl::clientKickFromServer(std::uint64_t serverID, const Client& client,
                                                            Clients targets, const std::string& reason) {
    return ask_about_clients(m_host.onPermClientKickFromServer, serverID, client, targets, reason.c_str());
}

Answer ServerLibFunctionsCallbackImpl::clientMove(std::uint64_t serverID, const Client& client, Clients targets,
                                                  ChannelID channel, const std::string& reason) {
    return ask_about_clients(m_host.onPermClientMove, serverID, client, targets, channel, reason.c_str());
}

Answer ServerLibFunctionsCallbackImpl::sendTextMessage(std::uint64_t serverID, const Client& client, TextTarget mode,
                                                       std::uint64_t target, const std::string& text) {
    return ask_for(m_host.onPermSendTextMessage, serverID, client, static_cast<std::uint16_t>(mode), target,
                   text.c_str());
}

Answer ServerLibFunctionsCallbackImpl::serverRequestConnectionInfo(std::uint64_t serverID, const Client& client) {
    return ask_for(m_host.onPermServerRequestConnectionInfo, serverID, client);
}

Answer ServerLibFunctionsCallbackImpl::sendConnectionInfo(std::uint64_t serverID, const Client& client,
                                                          const Client& target, bool& may_view_address) {
    int may_view = may_view_address;
    const Answer answer =
        ask_for(m_host.onPermSendConnectionInfo, serverID, client, &may_view, Host_Records().client(target));
    may_view_address = may_view != 0;
    return answer;
}

Answer ServerLibFunctionsCallbackImpl::clientCanGetChannelDescription(std::uint64_t serverID, const Client& client) {
    return ask_for(m_host.onPermClientCanGetChannelDescription, serverID, client);
}

Answer ServerLibFunctionsCallbackImpl::channelCreate(std::uint64_t serverID, const Client& client, ChannelID parent,
                                                     const Variables& proposed) {
    if (!m_host.onPermChannelCreate) return {};
    const Variables defaults(registeredChannelVariables());
    return ask_for(m_host.onPermChannelCreate, serverID, client, parent,
                   Host_Records().channel_changes(defaults, proposed));
}

Answer ServerLibFunctionsCallbackImpl::channelEdit(std::uint64_t serverID, const Client& client, const Channel& channel,
                                                   const Variables& proposed) {
    if (!m_host.onPermChannelEdit) return {};
    return ask_for(m_host.onPermChannelEdit, serverID, client, channel.getChannelID(),
                   Host_Records().channel_changes(channel, proposed));
}

Answer ServerLibFunctionsCallbackImpl::channelMove(std::uint64_t serverID, const Client& client, ChannelID channel,
                                                   ChannelID parent) {
    return ask_for(m_host.onPermChannelMove, serverID, client, channel, parent);
}

Answer ServerLibFunctionsCallbackImpl::channelDelete(std::uint64_t serverID, const Client& client, ChannelID channel) {
    return ask_for(m_host.onPermChannelDelete, serverID, client, channel);
}

Answer ServerLibFunctionsCallbackImpl::channelSubscribe(std::uint64_t serverID, const Client& client,
                                                        ChannelID channel) {
    return ask_for(m_host.onPermChannelSubscribe, serverID, client, channel);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferInitUpload(std::uint64_t serverID, const Client& client,
                                                              const ServerLibFileTransferInitUploadArgs& request) {
    return ask_for(m_host.permFileTransferInitUpload, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferInitDownload(std::uint64_t serverID, const Client& client,
                                                                const ServerLibFileTransferInitDownloadArgs& request) {
    return ask_for(m_host.permFileTransferInitDownload, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferGetFileInfo(std::uint64_t serverID, const Client& client,
                                                               const ServerLibFileTransferGetFileInfoArgs& request) {
    return ask_for(m_host.permFileTransferGetFileInfo, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferGetFileList(std::uint64_t serverID, const Client& client,
                                                               const ServerLibFileTransferGetFileListArgs& request) {
    return ask_for(m_host.permFileTransferGetFileList, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferDeleteFile(std::uint64_t serverID, const Client& client,
                                                              const ServerLibFileTransferDeleteFileArgs& request) {
    return ask_for(m_host.permFileTransferDeleteFile, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferCreateDirectory(
    std::uint64_t serverID, const Client& client, const ServerLibFileTransferCreateDirectoryArgs& request) {
    return ask_for(m_host.permFileTransferCreateDirectory, serverID, client, &request);
}

Answer ServerLibFunctionsCallbackImpl::fileTransferRenameFile(std::uint64_t serverID, const Client& client,
                                                              const ServerLibFileTransferRenameFileArgs& request) {
    return ask_for(m_host.permFileTransferRenameFile, serverID, client, &request);
}

Error ServerLibFunctionsCallbackImpl::transformFilePath(std::uint64_t serverID, ClientID client, ChannelID channel,
                                                        server::File_Action action, server::File_Location& location) {
    constexpr int size = server::File_Location::buffer_size;
    std::array<char, size> name{};
    std::array<char, size> directory{};
    location.name.copy(name.data(), size - 1);
    location.directory.copy(directory.data(), size - 1);

    const ServerLibTransformFilePathRequest request{channel, location.name.c_str(), static_cast<int>(action), size,
                                                    size};
    ServerLibTransformFilePathResult result{name.data(), directory.data(), location.log_action};
    if (auto refusal = ask(m_host.onTransformFilePath, serverID, client, &request, &result).value_or(Error::ok))
        return refusal;

    name.back() = directory.back() = '\0';
    location = {name.data(), directory.data(), result.logAction != 0};
    return Error::ok;
}

Answer ServerLibFunctionsCallbackImpl::hashPassword(std::uint64_t serverID, const std::string& plaintext,
                                                    std::string& hash) {
    std::array<char, hash_buffer_size> buffer{};
    const Answer answer = ask(m_host.onHashPassword, serverID, plaintext.c_str(), buffer.data(), hash_buffer_size);
    buffer.back() = '\0';
    if (answer == Error::ok) hash = buffer.data();
    return answer;
}

Answer ServerLibFunctionsCallbackImpl::serverPasswordCheck(std::uint64_t serverID, const Client& client,
                                                           const std::string& password) {
    return ask_for(m_host.onServerPasswordCheck, serverID, client, password.c_str());
}

Answer ServerLibFunctionsCallbackImpl::channelPasswordCheck(std::uint64_t serverID, const Client& client,
                                                            ChannelID channel, const std::string& password) {
    return ask_for(m_host.onChannelPasswordCheck, serverID, client, channel, password.c_str());
}

} // namespace com::zentravox
