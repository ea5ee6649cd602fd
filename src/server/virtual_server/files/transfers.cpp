#include "server/virtual_server/files/transfers.hpp"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "common/encryption/crypt.hpp"
#include "common/encryption/random_number.hpp"
#include "common/files/file_helpers.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "common/text/string_helper.hpp"
#include "server/net/error_reply.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::server {
namespace {

using serverlib::Transfer_Owner;

Transfer_Owner as_owner(const File_Request& request) {
    const ClientID client = request.sender.id();
    return {request.server.id, client, request.server.sessions.at(client).login};
}

bool is_present(const Server_Context& server, const Transfer_Owner& owner) {
    const auto session = server.sessions.find(owner.client_id);
    return session != server.sessions.end() && session->second.login == owner.login;
}

Client_Addresses addresses_of(const File_Request& request) {
    TransmissionReceiveBase* transport = request.sender.client()->getTransmissionReceiveBase();
    return transport ? transport->get_client_src_dst_ip(request.server.id, request.sender.id()) : Client_Addresses();
}

std::string make_transfer_key() {
    std::array<std::uint8_t, commonlib::transfer_key_length> random{};
    RandomNumberTSPWrapper::getRandomNumber().getRandomData(random);
    return Crypt::encodeBase64(random).substr(0, commonlib::transfer_key_length);
}

void sendFileTransferStatus(Server_Context& server, ClientID client, std::uint16_t client_transfer_id, Error status,
                            std::uint64_t size = 0) {
    ParameterBuilder notification = file_notification(server, client, "notifystatusfiletransfer");
    notification.add("clientftfid", client_transfer_id).add("status", status.code()).add("msg", status.message());
    server.notify.client(client, notification.add("size", size));
}

/// Tells a client where to connect. It is called on the file manager's thread, which must not wait for the server lock.
struct Start_Notification {
    void operator()(const commonlib::Shared_Immutable_Info& file,
                    const commonlib::File_Transfer_Mutable_Info& progress) const {
        if (const auto running = front.lock()) {
            running->post(owner.client_id, 0,
                          [*this, file, progress](Server_Context& server) { send(server, *file, progress); });
        }
    }

    void send(Server_Context& server, const commonlib::File_Transfer_Immutable_Info& file,
              const commonlib::File_Transfer_Mutable_Info& progress) const {
        if (!is_present(server, owner)) return;
        const ClientID client = owner.client_id;
        auto start = file_notification(server, client, file.is_sender() ? "notifystartdownload" : "notifystartupload");
        start.add("clientftfid", progress.remote_transfer_id).add("serverftfid", file.transfer_id);
        start.add("ftkey", key).add("port", port);
        if (!addresses.empty()) start.add("ip", addresses);
        if (file.is_sender()) {
            start.add("size", progress.file_size);
        } else {
            start.add("seekpos", progress.offset);
        }
        server.notify.client(client, start.add("proto", protocol));
        if (!is_normal_client(server, client)) server.notify.client(client, net::error_reply(Error::ok));
    }

    std::weak_ptr<VirtualServerBase> front;
    Transfer_Owner owner;
    std::string key;
    std::uint16_t port;
    std::string addresses;
    std::uint64_t protocol;
};

serverlib::Transfer_Request make_registration(const File_Request& request, const Transfer_Wish& wish,
                                              const Stored_File& file, const Client_Addresses& ends) {
    const serverlib::Listen_Endpoints& listening = request.file_manager.listenEndpoints();
    const Start_Notification start{.front = request.server.front,
                                   .owner = as_owner(request),
                                   .key = make_transfer_key(),
                                   .port = listening.port,
                                   .addresses = listenAddressesFor(listening, ends.source, ends.destination),
                                   .protocol = wish.protocol};
    return {.owner = start.owner,
            .client_address = ends.source.get_ip_address(),
            .client_transfer_id = wish.client_transfer_id,
            .legacy_peer = wish.protocol == 0,
            .requested = {wish.path.channel, wish.path.name},
            .local_folder = file.directory + CustomFileHelpers::getInternalDirName(file.name),
            .file_name = CustomFileHelpers::getInternalBaseName(file.name),
            .key = start.key,
            .onStarted = start};
}

Error refuse(const File_Request& request, const Transfer_Wish& wish, Error reason) {
    sendFileTransferStatus(request.server, request.sender.id(), wish.client_transfer_id, reason);
    return Error::ok;
}

/// A client that is not a normal one gets its reply with the start.
Error accept(const File_Request& request) {
    return is_normal_client(request.server, request.sender.id()) ? Error::ok : Error::ok_0x0004;
}

void reportFileTransferStatus(Server_Context& server, const serverlib::Transfer_Status_Event& event) {
    server.services.events.onFileTransferStatus({.clientID = event.owner.client_id,
                                                 .transferID = event.transfer_id,
                                                 .remoteTransferID = event.client_transfer_id,
                                                 .status = event.status.code(),
                                                 .msg = event.status.message(),
                                                 .remoteFileSize = event.local_size,
                                                 .bytes = event.reported_size,
                                                 .isSender = event.server_sends});
}

/// A transfer has no speed yet in its first millisecond.
float as_speed(double bytes_per_second) {
    return std::isnan(bytes_per_second) ? 0 : static_cast<float>(bytes_per_second);
}

/// The file is named as its client named it: where the server keeps it is not for clients to know.
void append_transfer(ParameterBuilder& list, const serverlib::Transfer_List_Entry& transfer) {
    const auto& [owner, requested, file, progress, speed] = transfer;
    list.add("clid", owner.client_id);
    list.add("path", CustomFileHelpers::getInternalDirName(requested.name));
    list.add("name", CustomFileHelpers::getInternalBaseName(requested.name));
    list.add("size", progress.file_size).add("sizedone", progress.position());
    list.add("clientftfid", progress.remote_transfer_id).add("serverftfid", file->transfer_id);
    list.add("sender", file->is_sender()).add("status", progress.state);
    list.add("current_speed", as_speed(speed.current_speed())).add("average_speed", as_speed(speed.average_speed()));
    list.add("runtime", speed.bandwidth.run_seconds).nextParameterSet();
}

} // namespace

Error initFileUpload(const File_Request& request, const Upload_Wish& wish) {
    const Client_Addresses ends = addresses_of(request);
    if (ends.source.address_bytes().empty()) return Error::file_input_output_error;

    const Channel_Path& path = wish.path;
    const ServerLibFileTransferInitUploadArgs record{.filename = path.name.c_str(),
                                                     .size = wish.size,
                                                     .channel = path.channel,
                                                     .overwrite = wish.overwrite,
                                                     .resume = wish.resume};
    if (auto error = request.ask_in_channel(path, &Server_Permissions::fileTransferInitUpload, record))
        return refuse(request, wish, error);
    Stored_File file;
    if (auto error = request.locate(path, File_Action::upload, file)) return refuse(request, wish, error);
    if (auto error = wish.overwrite ? request.ask_to_replace(path, file) : Error::ok) return error;

    if (auto error = request.file_manager.initUpload(make_registration(request, wish, file, ends), wish.size,
                                                     wish.overwrite, wish.resume)) {
        return refuse(request, wish, error);
    }
    request.log(file, "file upload to (id:", path.channel, "), ", StringHelper::quotestring(file.name), " by client ",
                request.sender.log_text());
    return accept(request);
}

Error initFileDownload(const File_Request& request, const Transfer_Wish& wish, std::uint64_t position) {
    const Client_Addresses ends = addresses_of(request);
    if (ends.source.address_bytes().empty()) return Error::file_input_output_error;

    const Channel_Path& path = wish.path;
    const ServerLibFileTransferInitDownloadArgs record{.filename = path.name.c_str(), .channel = path.channel};
    if (auto error = request.ask_in_channel(path, &Server_Permissions::fileTransferInitDownload, record))
        return refuse(request, wish, error);
    Stored_File file;
    if (auto error = request.locate(path, File_Action::download, file)) return refuse(request, wish, error);

    if (auto error = request.file_manager.initDownload(make_registration(request, wish, file, ends), position))
        return refuse(request, wish, error);
    request.log(file, "file download from (id:", path.channel, "), ", StringHelper::quotestring(file.full_path()),
                " by client ", request.sender.log_text());
    return accept(request);
}

void stopFileTransfer(const File_Request& request, std::uint16_t server_transfer_id, std::uint16_t client_transfer_id,
                      bool delete_file) {
    if (const auto transfer = request.file_manager.getTransfer(request.server.id, server_transfer_id);
        transfer && transfer->owner == as_owner(request)) {
        if (delete_file && transfer->immutable->resume && !transfer->progress.has_ended()) {
            delete_file = !request.ask_to_delete(transfer->requested.channel_id, {transfer->requested.name});
        }
        if (!request.file_manager.stopTransfer(server_transfer_id, delete_file)) return;
    }
    sendFileTransferStatus(request.server, request.sender.id(), client_transfer_id, Error::file_transfer_canceled);
}

Error sendFileTransferList(const File_Request& request) {
    if (auto error = request.sender.ask(&Server_Permissions::fileTransferList)) return error;
    const auto transfers = request.file_manager.getTransferList(request.server.id);
    if (transfers.empty()) return Error::database_empty_result_set;

    ParameterBuilder list = file_notification(request.server, request.sender.id(), "notifyfiletransferlist");
    for (const auto& transfer : transfers) append_transfer(list, transfer);
    request.server.notify.client(request.sender.id(), list);
    return Error::ok;
}

void onFileTransferStatus(Server_Context& server, const serverlib::Transfer_Status_Event& event) {
    if (!is_present(server, event.owner)) return;
    const ClientID client = event.owner.client_id;
    reportFileTransferStatus(server, event);
    if (event.status == Error::file_transfer_complete) return;

    const std::uint64_t size = event.status == Error::file_already_exists ? event.local_size : event.reported_size;
    sendFileTransferStatus(server, client, event.client_transfer_id, event.status, size);
    if (event.reply_pending && !is_normal_client(server, client))
        server.notify.client(client, net::error_reply(Error::ok));
}

} // namespace com::zentravox::server
