#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/filetransfer/transfer_records.hpp"
#include "server/virtual_server/hooks/server_file_transfers.hpp"
#include "server/virtual_server/hooks/server_lookup.hpp"

namespace com::zentravox::server {

struct File_Transfer_Settings {
    std::string base; ///< The folder that holds the files of all virtual servers.
    std::vector<std::string> addresses;
    std::uint16_t port = 0;
    std::uint64_t receive_limit = 0;
    std::uint64_t send_limit = 0;
};

/// The library's file manager, from the moment that the host asks for one. Any thread may call it.
class File_Transfer_Service final : public Server_File_Transfers {
public:
    File_Transfer_Service();
    ~File_Transfer_Service() override;

    /// `ok_0x0003` if there is a file manager already. After a failure the host may try again.
    Error enable(const File_Transfer_Settings& settings);

    /// Ends all transfers, and the file manager's threads.
    void stop();

    /// Nothing until it is enabled.
    std::optional<std::string> file_base() const;

    /// Hands the servers the ends of their transfers. Those of a server that no longer runs are dropped.
    void deliver_status_events(const Server_Lookup& servers);

    bool is_enabled() const override { return file_manager() != nullptr; }
    serverlib::FileManager* file_manager() const override;
    void addVirtualServer(std::uint64_t serverID) override;
    Error setVirtualServerBandwidthLimits(std::uint64_t serverID, std::uint64_t download,
                                          std::uint64_t upload) override;
    void removeVirtualServer(std::uint64_t serverID) override;

private:
    void queue_status_event(const serverlib::Transfer_Status_Event& event);

    mutable std::mutex m_mutex; ///< Nothing is logged under it: the host's log callback may call the library.
    std::vector<serverlib::Transfer_Status_Event> m_status_events;
    std::optional<std::string> m_file_base;
    std::unique_ptr<serverlib::FileManager> m_file_manager; ///< Set once.
};

} // namespace com::zentravox::server
