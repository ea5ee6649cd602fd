// What can be asked about transfers, and their bandwidth.

#include <filesystem>
#include <mutex>

#include "common/net/local_addresses.hpp"
#include "server/filetransfer/file_manager.hpp"

namespace com::zentravox::serverlib {
namespace {

/// In a form in which a path is the beginning of just those that are it or lie below it.
std::string as_prefix(const std::string& path) {
    // Appending an empty part adds a trailing separator, and normalising resolves `.` and `..` by
    // text alone, without looking at the disk. `/files/a` becomes `/files/a/`, which begins
    // `/files/a/b.txt/` but not `/files/ab.txt/`.
    return (std::filesystem::path(path) / "").lexically_normal();
}

} // namespace

std::vector<std::string> FileManager::listenAddressList() const {
    return to_binding_ips(sorted_endpoints(m_listen_endpoints.endpoints));
}

// Needs the loop's mutex, and the pointer is good only while that stays held, as the entry could
// be removed afterwards. `error` is overwritten on success too, so an earlier value does not
// survive the call.
FileManager::Virtual_Server_Entry* FileManager::findVirtualServer(std::uint64_t virtualServerID, Error& error) {
    const auto found = m_virtual_servers.find(virtualServerID);
    error = found == m_virtual_servers.end() ? Error::invalid_server_connection_handler_id : Error::ok;
    return error ? nullptr : &found->second;
}

// Compares folder and name as plain text, so both sides must spell the path alike, and looks at
// one virtual server only, unlike `is_being_uploaded`. The shared pointer keeps the transfer alive
// even if its record goes.
std::shared_ptr<commonlib::File_Transfer> FileManager::findActiveUpload(const Transfer_Request& request) const {
    for (const auto& [id, record] : m_transfers) {
        if (record.owner.virtual_server_id == request.owner.virtual_server_id && record.is_running_upload() &&
            record.file().local_path == request.local_folder && record.file().file_name == request.file_name) {
            return record.transfer;
        }
    }
    return nullptr;
}

// Call it with the mutex held. It copies the progress and shares the immutable info, so the entry
// can be read after the lock is released.
Transfer_List_Entry FileManager::Transfer_Record::snapshot(Clock::time_point now) const {
    return {owner, requested, transfer->get_immutable_file_info(), transfer->get_mutable_file_info(),
            transfer->get_transfer_bandwidth_info(now)};
}

std::optional<Transfer_List_Entry> FileManager::getTransfer(std::uint64_t virtualServerID,
                                                            std::uint16_t transferID) const {
    const std::lock_guard lock(m_loop.mutex);
    const auto found = m_transfers.find(transferID);
    // The ID of another server's transfer is answered like an unknown one.
    if (found == m_transfers.end() || found->second.owner.virtual_server_id != virtualServerID) return std::nullopt;
    return found->second.snapshot(m_loop.clock.now());
}

std::vector<Transfer_List_Entry> FileManager::getTransferList(std::uint64_t virtualServerID) const {
    const std::lock_guard lock(m_loop.mutex);
    std::vector<Transfer_List_Entry> list;
    for (const auto& [id, record] : m_transfers) {
        // Ended transfers can still have a record here, so they are filtered out. The list has no
        // particular order, as the map has none.
        if (record.owner.virtual_server_id == virtualServerID && record.is_running())
            list.push_back(record.snapshot(m_loop.clock.now()));
    }
    return list;
}

std::map<std::string, std::uint64_t> FileManager::collectRunningUploads(std::uint64_t virtualServerID,
                                                                        const std::string& folder) const {
    const std::lock_guard lock(m_loop.mutex);
    std::map<std::string, std::uint64_t> sizes;
    for (const auto& [id, record] : m_transfers) {
        if (record.owner.virtual_server_id != virtualServerID || !record.is_running_upload()) continue;
        const std::string path = record.file().get_local_filename();
        // A textual match, so `folder` needs its trailing separator: `/files/1` would also match
        // `/files/10/a.txt`. With `/files/1/`, the path `/files/1/sub/a.txt` is listed as
        // `sub/a.txt`.
        if (path.starts_with(folder))
            sizes.emplace(path.substr(folder.size()), record.transfer->get_mutable_file_info().file_size);
    }
    return sizes;
}

bool FileManager::is_being_uploaded(const std::string& path) const {
    const std::string prefix = as_prefix(path);
    const std::lock_guard lock(m_loop.mutex);
    for (const auto& [id, record] : m_transfers) {
        // Both sides end in a separator, so a file matches its own path as well as each folder
        // above it.
        if (record.is_running_upload() && as_prefix(record.file().get_local_filename()).starts_with(prefix))
            return true;
    }
    return false;
}

void FileManager::setBandwidthLimits(const bandwidth::Tokens& limit) {
    const std::lock_guard lock(m_loop.mutex);
    m_loop.bandwidth_limit_root.set_limit(limit);
}

bandwidth::Tokens FileManager::getBandwidthLimits() const {
    const std::lock_guard lock(m_loop.mutex);
    return m_loop.bandwidth_limit_root.get_limit();
}

Error FileManager::setVirtualServerBandwidthLimits(std::uint64_t virtualServerID, const bandwidth::Tokens& limit) {
    const std::lock_guard lock(m_loop.mutex);
    Error error;
    // For an unknown server no limit is set, and the lookup has already filled in the error to
    // return.
    if (auto* server = findVirtualServer(virtualServerID, error)) server->bandwidth_node.set_limit(limit);
    return error;
}

// An unknown server gives default tokens, which only `error` tells from a limit that was set.
bandwidth::Tokens FileManager::getVirtualServerBandwidthLimits(std::uint64_t virtualServerID, Error& error) {
    const std::lock_guard lock(m_loop.mutex);
    const auto* server = findVirtualServer(virtualServerID, error);
    return server ? server->bandwidth_node.get_limit() : bandwidth::Tokens{};
}

bandwidth::Bandwidth_All_Info FileManager::getInstanceBandwidthInfo(Clock::time_point now) {
    const std::lock_guard lock(m_loop.mutex);
    return m_loop.bandwidth_calculator.get_all_info(now);
}

bandwidth::Bandwidth_All_Info FileManager::getVirtualServerBandwidthInfo(std::uint64_t virtualServerID,
                                                                         Clock::time_point now, Error& error) {
    const std::lock_guard lock(m_loop.mutex);
    auto* server = findVirtualServer(virtualServerID, error);
    return server ? server->bandwidth_calculator.get_all_info(now) : bandwidth::Bandwidth_All_Info{};
}

bandwidth::Bandwidth_All_Info FileManager::getClientBandwidthInfo(std::uint64_t virtualServerID, std::uint16_t clientID,
                                                                  Clock::time_point now, Error& error) {
    const std::lock_guard lock(m_loop.mutex);
    auto* server = findVirtualServer(virtualServerID, error);
    // A known server whose client has no unfinished transfer gives an empty answer with `error` at
    // ok. Checking first also keeps `at` from throwing.
    if (!server || !server->clients.contains(clientID)) return {};
    return server->clients.at(clientID).bandwidth_calculator.get_all_info(now);
}

} // namespace com::zentravox::serverlib
