/*
 * Holds the one file manager and carries news of its transfers to the virtual servers. Events are
 * queued as the file manager reports them, and reach the servers only when `deliver_status_events`
 * is called, which the manager's timer does. The mutex guards the queue and the pointer, and is
 * free during calls into the file manager or a server.
 */
#include "server/manager/file_transfer_service.hpp"

#include <functional>
#include <utility>

#include "common/files/file_helpers.hpp"
#include "log/log.hpp"
#include "server/filetransfer/file_manager.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::server {
namespace {

constexpr Log_Channel logger{"VirtualSvrMgr"};

} // namespace

File_Transfer_Service::File_Transfer_Service() = default;
// `m_file_manager` is declared last and so destroyed first, while the mutex and the queue that its
// callback uses still exist.
File_Transfer_Service::~File_Transfer_Service() = default;

Error File_Transfer_Service::enable(const File_Transfer_Settings& settings) {
    if (is_enabled()) return Error::ok_0x0003;
    Error error = CustomFileHelpers::createDirectory(settings.base);
    if (error && error != Error::file_already_exists) {
        logger.error("unable to start filemanager, while creating directory : ", settings.base, " failed");
        return error;
    }

    auto manager = std::make_unique<serverlib::FileManager>(
        std::bind_front(&File_Transfer_Service::queue_status_event, this), settings.addresses, settings.port, error);
    if (error) {
        logger.error("Could not start file manager ", error.code(), " ", error.message());
        return error;
    }
    manager->setBandwidthLimits({.up = settings.send_limit, .down = settings.receive_limit});

    // Two threads may both get past the first check and build a manager. The lock is declared
    // after `manager`, so the loser's manager is destroyed with the mutex already free, and
    // `queue_status_event` can still run.
    const std::lock_guard lock(m_mutex);
    if (m_file_manager) return Error::ok_0x0003; // Another thread was quicker.
    m_file_manager = std::move(manager);
    m_file_base = settings.base;
    return Error::ok;
}

void File_Transfer_Service::stop() {
    // The pointer is not replaced once set, so it can be used after the lock is gone. `is_enabled`
    // stays true after a stop, and a later `enable` starts nothing.
    if (auto* manager = file_manager()) manager->stop();
}

std::optional<std::string> File_Transfer_Service::file_base() const {
    const std::lock_guard lock(m_mutex);
    return m_file_base;
}

serverlib::FileManager* File_Transfer_Service::file_manager() const {
    const std::lock_guard lock(m_mutex);
    return m_file_manager.get();
}

void File_Transfer_Service::queue_status_event(const serverlib::Transfer_Status_Event& event) {
    const std::lock_guard lock(m_mutex);
    m_status_events.push_back(event);
}

void File_Transfer_Service::deliver_status_events(const Server_Lookup& servers) {
    std::unique_lock lock(m_mutex);
    // Takes the whole queue and unlocks, because a server may call back into this class. Events
    // that arrive during delivery wait for the next call.
    const auto events = std::exchange(m_status_events, {});
    lock.unlock();
    for (const auto& event : events) {
        if (const auto server = servers.findServer(event.owner.virtual_server_id)) server->onFileTransferStatus(event);
    }
}

// Needs an earlier successful `enable`, as do the two methods below: the pointer is used
// unchecked.
void File_Transfer_Service::addVirtualServer(std::uint64_t serverID) {
    file_manager()->addVirtualServer(serverID);
}

Error File_Transfer_Service::setVirtualServerBandwidthLimits(std::uint64_t serverID, std::uint64_t download,
                                                             std::uint64_t upload) {
    return file_manager()->setVirtualServerBandwidthLimits(serverID, {.up = download, .down = upload});
}

void File_Transfer_Service::removeVirtualServer(std::uint64_t serverID) {
    file_manager()->removeVirtualServer(serverID);
}

} // namespace com::zentravox::server
