#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/filetransfer/file_transfer.hpp"
#include "server/filetransfer/admission.hpp"
#include "server/filetransfer/listen_endpoints.hpp"
#include "server/filetransfer/transfer_records.hpp"

namespace com::zentravox::serverlib {

class Listener;

/// The file-transfer server of a library. The virtual servers register transfers under keys, and the first connection
/// that presents a key gets its transfer. Any thread may call it.
///
/// An unknown transfer gives `invalid_file_transfer_id` and an unknown virtual server
/// `invalid_server_connection_handler_id`; the getters then answer an empty value.
class FileManager {
public:
    /// Told of the end of each transfer, on the manager's thread and with no lock held.
    using Status_Callback = std::function<void(const Transfer_Status_Event&)>;

    /// How many transfers may be unfinished at once.
    static constexpr std::size_t most_transfers = 2048;
    static constexpr std::size_t most_transfers_of_a_server = 768;
    static constexpr std::size_t most_transfers_of_a_client = 10;

    /// An ID stays in use until its transfer has lingered.
    static constexpr std::uint16_t highest_transfer_id = 32767;

    /// Listens as `bindListeners` does. After an error the object is good only for being destroyed.
    FileManager(Status_Callback status_callback, const std::vector<std::string>& addresses, std::uint16_t port,
                Error& error, const Clock& clock = Clock::steady());
    ~FileManager();

    /// Stops listening, interrupts every transfer, reports that, and ends the threads. Not for its own thread.
    void stop();

    const Listen_Endpoints& listenEndpoints() const { return m_listen_endpoints; }
    std::vector<std::string> listenAddressList() const;

    void addVirtualServer(std::uint64_t virtualServerID);
    /// Interrupts its transfers.
    void removeVirtualServer(std::uint64_t virtualServerID);

    /// @name Transfers
    /// @{
    /// A refusal leaves nothing behind. A download of a file that is being uploaded follows the upload.
    Error initUpload(Transfer_Request request, std::uint64_t size, bool overwrite, bool resume);
    Error initDownload(Transfer_Request request, std::uint64_t seekPosition);

    /// Cancels a transfer unless it has ended. Only the file of an upload is ever deleted.
    Error stopTransfer(std::uint16_t transferID, bool deleteFile);
    /// The same with any status, but `ok_0x0003` for a transfer that has ended.
    Error endTransfer(std::uint16_t transferID, bool deleteFile, Error status);

    /// One of a virtual server's transfers, which may have ended; and those that have not.
    std::optional<Transfer_List_Entry> getTransfer(std::uint64_t virtualServerID, std::uint16_t transferID) const;
    std::vector<Transfer_List_Entry> getTransferList(std::uint64_t virtualServerID) const;

    /// The announced sizes of the files being uploaded below a folder, by what follows the folder in their paths.
    std::map<std::string, std::uint64_t> collectRunningUploads(std::uint64_t virtualServerID,
                                                               const std::string& folder) const;

    /// Whether an upload is writing this file, or one below this folder. Virtual servers can share their folders, so
    /// the uploads of all count.
    bool is_being_uploaded(const std::string& path) const;
    /// @}

    /// @name Bandwidth
    /// In bytes a second. Up is what the server sends, and so what clients download.
    /// @{
    void setBandwidthLimits(const bandwidth::Tokens& limit);
    bandwidth::Tokens getBandwidthLimits() const;
    Error setVirtualServerBandwidthLimits(std::uint64_t virtualServerID, const bandwidth::Tokens& limit);
    bandwidth::Tokens getVirtualServerBandwidthLimits(std::uint64_t virtualServerID, Error& error);

    bandwidth::Bandwidth_All_Info getInstanceBandwidthInfo(Clock::time_point now);
    bandwidth::Bandwidth_All_Info getVirtualServerBandwidthInfo(std::uint64_t virtualServerID, Clock::time_point now,
                                                                Error& error);
    /// Counts only for as long as the client has a transfer that has not ended.
    bandwidth::Bandwidth_All_Info getClientBandwidthInfo(std::uint64_t virtualServerID, std::uint16_t clientID,
                                                         Clock::time_point now, Error& error);
    /// @}

private:
    using File_Transfer = commonlib::File_Transfer;
    using Positioning = bool (File_Transfer::*)(std::uint64_t);

    struct Client_Entry {
        bandwidth::BandwidthCalculator bandwidth_calculator;
        std::size_t transfer_count = 0;
    };

    struct Virtual_Server_Entry : commonlib::Server_Bandwidth {
        using Server_Bandwidth::Server_Bandwidth;

        std::map<std::uint16_t, Client_Entry> clients; ///< Those with unfinished transfers.
        std::size_t transfer_count = 0;
    };

    struct Transfer_Record {
        std::shared_ptr<File_Transfer> transfer;
        Transfer_Owner owner;
        Channel_File requested;
        std::string key;
        std::string client_address; ///< Empty once no connection is expected from it.
        bool reply_pending = true;

        const commonlib::File_Transfer_Immutable_Info& file() const { return *transfer->get_immutable_file_info(); }
        bool is_running() const { return !transfer->get_mutable_file_info().has_ended(); }
        bool is_running_upload() const { return is_running() && !file().is_sender(); }
        Transfer_List_Entry snapshot(Clock::time_point now) const;
    };

    /// What follows the opening of a transfer's file: it takes its size or offset, and is announced.
    commonlib::Transfer_Ready on_file_opened(std::shared_ptr<File_Transfer> transfer, Positioning set_position,
                                             std::uint64_t position, commonlib::Transfer_Ready onStarted);

    /// @name With the lock held
    /// @{
    Virtual_Server_Entry* findVirtualServer(std::uint64_t virtualServerID, Error& error);
    std::shared_ptr<File_Transfer> findActiveUpload(const Transfer_Request& request) const;
    Error admit(const Transfer_Request& request, bool conflicts);
    bool reserveTransferSlot(Virtual_Server_Entry& server, std::uint16_t clientID);
    void release_transfer_slot(const Transfer_Owner& owner);
    std::shared_ptr<File_Transfer> register_transfer(const Transfer_Request& request,
                                                     commonlib::File_Transfer_Immutable_Info info,
                                                     std::shared_ptr<File_Transfer> linked_transfer = {});
    void stop_expecting_client(Transfer_Record& record);

    void on_key(const std::string& key, std::unique_ptr<commonlib::Transfer_Socket> socket);
    void onTimer(Clock::time_point now);
    void onTransferStatusChanged(std::uint16_t transferID, Error status);
    void onTransferRemoved(std::uint16_t transferID);
    /// @}

    const Status_Callback m_status_callback;
    Listen_Endpoints m_listen_endpoints; ///< Fixed by the constructor.
    commonlib::Transfer_Loop m_loop;

    Admission m_admission;
    std::unique_ptr<Listener> m_listener;
    std::unordered_map<std::uint64_t, Virtual_Server_Entry> m_virtual_servers;
    std::unordered_map<std::uint16_t, Transfer_Record> m_transfers;
    std::unordered_map<std::string, std::uint16_t> m_transfer_keys;
    std::vector<std::uint16_t> m_free_transfer_ids;
    std::size_t m_transfer_count = 0; ///< The unfinished ones.
};

} // namespace com::zentravox::serverlib
