#include "server/filetransfer/file_manager.hpp"

#include <chrono>
#include <mutex>
#include <numeric>
#include <utility>

#include "server/filetransfer/listener.hpp"

namespace com::zentravox::serverlib {
namespace {

using namespace std::chrono_literals;
using commonlib::File_Transfer_Immutable_Info;
using commonlib::File_Transfer_Mutable_Info;
using commonlib::Sending_Side;

constexpr commonlib::Transfer_Timeouts timeouts{.connect_timeout = 10s, .idle_timeout = 30s};

} // namespace

FileManager::FileManager(Status_Callback status_callback, const std::vector<std::string>& addresses, std::uint16_t port,
                         Error& error, const Clock& clock)
    : m_status_callback(std::move(status_callback)), m_loop(clock), m_free_transfer_ids(highest_transfer_id) {
    std::iota(m_free_transfer_ids.rbegin(), m_free_transfer_ids.rend(), std::uint16_t{1});

    Acceptors acceptors;
    error = bindListeners(m_loop.thread.context(), addresses, port, acceptors);
    if (error) return;
    m_listen_endpoints = acceptors.listening;
    m_listener = std::make_unique<Listener>(m_loop, std::move(acceptors), m_admission,
                                            std::bind_front(&FileManager::on_key, this));
    m_loop.start(std::bind_front(&FileManager::onTimer, this));
}

FileManager::~FileManager() {
    stop();
}

void FileManager::stop() {
    {
        const std::lock_guard lock(m_loop.mutex);
        if (m_listener) m_listener->stop();
        for (auto& [id, record] : m_transfers) record.transfer->cancel(Error::file_transfer_interrupted, false);
        m_virtual_servers.clear();
    }
    m_loop.stop();
}

void FileManager::addVirtualServer(std::uint64_t virtualServerID) {
    const std::lock_guard lock(m_loop.mutex);
    m_virtual_servers.try_emplace(virtualServerID, m_loop);
}

void FileManager::removeVirtualServer(std::uint64_t virtualServerID) {
    const std::lock_guard lock(m_loop.mutex);
    for (auto& [id, record] : m_transfers) {
        if (record.owner.virtual_server_id == virtualServerID)
            record.transfer->cancel(Error::file_transfer_interrupted, false);
    }
    m_virtual_servers.erase(virtualServerID);
}

Error FileManager::initUpload(Transfer_Request request, std::uint64_t size, bool overwrite, bool resume) {
    if (overwrite && resume) return Error::overwrite_excludes_resume;
    const std::lock_guard lock(m_loop.mutex);
    if (auto error = admit(request, findActiveUpload(request) != nullptr)) return error;

    const auto upload = register_transfer(
        request, {.overwrite = overwrite, .resume = resume, .sending_side = Sending_Side::REMOTE_IS_SENDING});
    upload->init_file_write(overwrite, resume,
                            on_file_opened(upload, &File_Transfer::set_size, size, std::move(request.onStarted)));
    return Error::ok;
}

Error FileManager::initDownload(Transfer_Request request, std::uint64_t seekPosition) {
    const std::lock_guard lock(m_loop.mutex);
    if (auto error = admit(request, false)) return error;

    const auto download =
        register_transfer(request, {.sending_side = Sending_Side::LOCAL_IS_SENDING}, findActiveUpload(request));
    download->init_file_read(
        on_file_opened(download, &File_Transfer::set_offset, seekPosition, std::move(request.onStarted)));
    return Error::ok;
}

Error FileManager::admit(const Transfer_Request& request, bool conflicts) {
    if (m_free_transfer_ids.empty()) return Error::invalid_file_transfer_id;
    Error error;
    Virtual_Server_Entry* server = findVirtualServer(request.owner.virtual_server_id, error);
    if (!server) return error;
    if (conflicts) return Error::file_already_in_use;
    if (m_transfer_keys.contains(request.key)) return Error::invalid_file_transfer_id;
    return reserveTransferSlot(*server, request.owner.client_id) ? Error::ok : Error::file_transfer_limit_reached;
}

bool FileManager::reserveTransferSlot(Virtual_Server_Entry& server, std::uint16_t clientID) {
    if (m_transfer_count == most_transfers || server.transfer_count == most_transfers_of_a_server) return false;
    const bandwidth::BandwidthCalculator calculator(m_loop.clock.now(), &server.bandwidth_calculator);
    Client_Entry& client = server.clients.try_emplace(clientID, Client_Entry{calculator}).first->second;
    if (client.transfer_count == most_transfers_of_a_client) return false;

    ++client.transfer_count;
    ++server.transfer_count;
    ++m_transfer_count;
    return true;
}

void FileManager::release_transfer_slot(const Transfer_Owner& owner) {
    Virtual_Server_Entry& server = m_virtual_servers.at(owner.virtual_server_id);
    if (--server.clients.at(owner.client_id).transfer_count == 0) server.clients.erase(owner.client_id);
    --server.transfer_count;
    --m_transfer_count;
}

std::shared_ptr<commonlib::File_Transfer> FileManager::register_transfer(
    const Transfer_Request& request, File_Transfer_Immutable_Info info,
    std::shared_ptr<File_Transfer> linked_transfer) {
    const std::uint16_t id = m_free_transfer_ids.back();
    info.transfer_id = id;
    info.file_name = request.file_name;
    info.local_path = request.local_folder;
    auto transfer = std::make_shared<File_Transfer>(
        m_loop, File_Transfer::Setup{.role = Role::server,
                                     .immutable = std::make_shared<File_Transfer_Immutable_Info>(std::move(info)),
                                     .on_status_changed = std::bind_front(&FileManager::onTransferStatusChanged, this),
                                     .on_removed = std::bind_front(&FileManager::onTransferRemoved, this),
                                     .legacy_peer = request.legacy_peer,
                                     .linked_transfer = std::move(linked_transfer),
                                     .remote_transfer_id = request.client_transfer_id});

    m_transfers.emplace(
        id, Transfer_Record{transfer, request.owner, request.requested, request.key, request.client_address});
    m_free_transfer_ids.pop_back();
    m_transfer_keys.emplace(request.key, id);
    m_admission.expect(request.client_address);
    return transfer;
}

commonlib::Transfer_Ready FileManager::on_file_opened(std::shared_ptr<File_Transfer> transfer, Positioning set_position,
                                                      std::uint64_t position, commonlib::Transfer_Ready onStarted) {
    return [=, this](const commonlib::Shared_Immutable_Info& file, const File_Transfer_Mutable_Info&) {
        std::unique_lock lock(m_loop.mutex);
        if (!std::invoke(set_position, *transfer, position)) return;
        m_transfers.at(file->transfer_id).reply_pending = false;
        const File_Transfer_Mutable_Info positioned = transfer->get_mutable_file_info();
        lock.unlock();
        onStarted(file, positioned);
    };
}

Error FileManager::stopTransfer(std::uint16_t transferID, bool deleteFile) {
    const Error error = endTransfer(transferID, deleteFile, Error::file_transfer_canceled);
    return error == Error::ok_0x0003 ? Error::ok : error;
}

Error FileManager::endTransfer(std::uint16_t transferID, bool deleteFile, Error status) {
    const std::lock_guard lock(m_loop.mutex);
    const auto found = m_transfers.find(transferID);
    if (found == m_transfers.end()) return Error::invalid_file_transfer_id;
    const Transfer_Record& record = found->second;
    return record.transfer->cancel(status, deleteFile && !record.file().is_sender());
}

void FileManager::stop_expecting_client(Transfer_Record& record) {
    m_admission.stop_expecting(std::exchange(record.client_address, {}));
}

void FileManager::on_key(const std::string& key, std::unique_ptr<commonlib::Transfer_Socket> socket) {
    // A client that has sent all of its upload would take a plain close for the word that the file is stored.
    const auto found = m_transfer_keys.find(key);
    if (found == m_transfer_keys.end()) return socket->close_with_reset();
    Transfer_Record& record = m_transfers.at(found->second);
    if (!record.transfer->set_active()) return socket->close_with_reset();

    stop_expecting_client(record);
    Virtual_Server_Entry& server = m_virtual_servers.at(record.owner.virtual_server_id);
    record.transfer->start_transfer(std::move(socket), server.bandwidth_node,
                                    server.clients.at(record.owner.client_id).bandwidth_calculator);
}

void FileManager::onTimer(Clock::time_point now) {
    m_listener->onTimer(now);
    // A check can erase the record that it is about, and no other.
    for (auto next = m_transfers.begin(); next != m_transfers.end();)
        (next++)->second.transfer->check_timeout(now, timeouts);
}

void FileManager::onTransferStatusChanged(std::uint16_t transferID, Error status) {
    Transfer_Record& record = m_transfers.at(transferID);
    stop_expecting_client(record);
    release_transfer_slot(record.owner);

    const File_Transfer_Mutable_Info progress = record.transfer->get_mutable_file_info();
    const bool server_sends = record.file().is_sender();
    const std::uint64_t received = status == Error::file_already_exists ? 0 : progress.local_size;
    const Transfer_Status_Event event{.owner = record.owner,
                                      .transfer_id = transferID,
                                      .client_transfer_id = progress.remote_transfer_id,
                                      .status = status,
                                      .server_sends = server_sends,
                                      .local_size = progress.local_size,
                                      .reported_size = server_sends ? progress.remote_size : received,
                                      .reply_pending = std::exchange(record.reply_pending, false)};
    m_loop.thread.post([this, event] { m_status_callback(event); });
}

void FileManager::onTransferRemoved(std::uint16_t transferID) {
    m_transfer_keys.erase(m_transfers.at(transferID).key);
    m_transfers.erase(transferID);
    m_free_transfer_ids.push_back(transferID);
}

} // namespace com::zentravox::serverlib
