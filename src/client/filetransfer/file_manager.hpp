#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/filetransfer/file_transfers.hpp"
#include "client/filetransfer/stop_info.hpp"
#include "common/filetransfer/file_transfer.hpp"

namespace com::zentravox::clientlib {

/// A file to be transferred. Both folders carry their trailing separator.
struct Transfer_Names {
    std::string local_folder;
    std::string file_name;
    std::string remote_folder;
};

/// Where an upload's file goes on the server, as a `Size_Question` names it.
struct Remote_Place {
    std::uint64_t connection = 0;
    std::uint64_t channel_id = 0;
    std::string password_hash;
};

/// The file transfers of all of a client library's connections. It opens their TCP connections, but sends no command:
/// what the server must be told, it hands to its callers. Any thread may call it.
///
/// An unknown transfer gives `invalid_file_transfer_id` and an unknown handler `invalid_server_connection_handler_id`;
/// the getters then answer an empty value.
class FileManager final : public client::File_Transfers {
public:
    /// Told of the end of each transfer, on the manager's thread and with no lock held.
    using Status_Callback = std::function<void(std::uint16_t transfer_id, Error status, const char* message,
                                               std::uint64_t remote_size, std::uint64_t server_id)>;

    /// Asks the server of a handler, on the manager's thread and with no lock held. Its answer goes to
    /// `take_stored_size`.
    using Question_Callback = std::function<void(std::uint64_t server_id, const client::Size_Question& question)>;

    /// The IDs are 1 to this. One stays in use until its transfer has lingered.
    static constexpr std::uint16_t most_transfers = 4096;

    /// Throws `std::system_error` when its threads cannot be started.
    explicit FileManager(Status_Callback status_callback, const Clock& clock = Clock::steady());
    ~FileManager();

    /// Without it, an upload whose server has acknowledged every byte learns only from the server's close that the
    /// server has stored them.
    void ask_servers_through(Question_Callback question_callback);

    /// Interrupts every transfer, reports that, and ends the threads. No transfer can be created afterwards.
    void stop();

    /// @name For the host
    /// @{
    /// @param on_created  Asks the server for the transfer. It is not called if the file cannot be opened.
    /// @param place       Where the server is asked about the stored file.
    Error create_upload(Transfer_Names names, std::uint64_t server_id, std::uint16_t& transfer_id,
                        commonlib::Transfer_Ready on_created, Remote_Place place = {});
    Error create_download(Transfer_Names names, std::uint64_t server_id, bool overwrite, bool resume,
                          std::uint16_t& transfer_id, commonlib::Transfer_Ready on_created);

    /// Lets a transfer run out. The caller sends `ftstop`, through the handler that the result names, if the result has
    /// the server's ID for it. Once the connection that the transfer was announced on has ended, the halt is
    /// `not_connected` and has nothing to send.
    Stop_Info halt_transfer(std::uint16_t transfer_id, bool delete_file, const char* return_code);

    commonlib::Shared_Immutable_Info get_immutable_file_info(std::uint16_t transfer_id, Error& error) const;
    commonlib::File_Transfer_Mutable_Info get_mutable_file_info(std::uint16_t transfer_id, Error& error) const;
    commonlib::Transfer_Bandwidth_Info get_transfer_bandwidth_info(std::uint16_t transfer_id, Clock::time_point now,
                                                                   Error& error) const;
    /// @}

    /// @name Speed limits, in bytes a second
    /// A setter leaves alone the direction for which it is given nothing.
    /// @{
    using Limit_Change = bandwidth::Up_Down<std::optional<std::uint64_t>>;

    bandwidth::Tokens get_instance_bandwidth_limit() const;
    void set_instance_bandwidth_limit(const Limit_Change& change);
    bandwidth::Tokens get_server_bandwidth_limit(std::uint64_t server_id, Error& error) const;
    Error set_server_bandwidth_limit(std::uint64_t server_id, const Limit_Change& change);
    std::uint64_t get_transfer_bandwidth_limit(std::uint16_t transfer_id, Error& error) const;
    Error set_transfer_bandwidth_limit(std::uint16_t transfer_id, std::uint64_t limit);
    /// @}

    /// @name For the connection handlers
    /// @{
    void add_server(std::uint64_t server_id) override;
    void remove_server(std::uint64_t server_id) override;
    void connection_ended(std::uint64_t server_id) override;
    Stop_Info start_upload(std::uint64_t server_id, const client::Transfer_Start& start, std::uint64_t offset) override;
    Stop_Info start_download(std::uint64_t server_id, const client::Transfer_Start& start, std::uint64_t size) override;
    Error cancel(std::uint64_t server_id, std::uint16_t transfer_id, bool delete_file, Error status) override;
    void take_stored_size(std::uint64_t server_id, std::uint16_t transfer_id, std::uint64_t size) override;
    Error set_remote_size_and_cancel(std::uint64_t server_id, std::uint16_t transfer_id, std::uint64_t size,
                                     Error status) override;
    Error get_server_bandwidth_info(std::uint64_t server_id, Clock::time_point now,
                                    client::Transfer_Traffic& traffic) override;
    /// @}

private:
    using File_Transfer = commonlib::File_Transfer;
    using Server_Info = commonlib::Server_Bandwidth;
    using Activation = bool (File_Transfer::*)(std::uint16_t, std::uint64_t, bool);

    struct Transfer_Info {
        std::shared_ptr<File_Transfer> transfer;
        std::uint64_t server_id = 0;
        std::unique_ptr<commonlib::Transfer_Socket> socket; ///< From connecting until the key is written.
        bool halted = false;
        bool delete_file = false;
        std::optional<std::string> stop_return_code;
        bool connection_ended = false; ///< The server that knows its ID is no longer there to be told.
        Remote_Place place{};
    };

    Error create(commonlib::File_Transfer_Immutable_Info info, std::uint64_t server_id, std::uint16_t& transfer_id,
                 commonlib::Transfer_Ready on_created, Remote_Place place);
    Stop_Info start_transfer(std::uint64_t server_id, const client::Transfer_Start& start, Activation activate,
                             std::uint64_t position);

    /// What `read` answers for a transfer, under the lock.
    auto read_transfer(std::uint16_t transfer_id, Error& error, auto read) const;

    /// @name With the lock held
    /// @{
    Transfer_Info* get_transfer_info(std::uint16_t transfer_id);
    Transfer_Info* get_transfer_info(std::uint64_t server_id, std::uint16_t transfer_id);
    Transfer_Info* get_transfer_info_of_connection(std::uint64_t server_id, std::uint16_t transfer_id);
    Server_Info* get_server_info(std::uint64_t server_id);
    void for_each_transfer_of(std::uint64_t server_id, auto act);

    /// A completion of connecting, which goes on with `step` if all is well and the transfer still wants it.
    auto while_connecting(const Transfer_Info& info, auto step);
    void connect(Transfer_Info& info, const client::Transfer_Start& start);
    void on_connect(Transfer_Info& info, const std::shared_ptr<const std::string>& key);
    void send_key(Transfer_Info& info, const std::shared_ptr<const std::string>& key, std::size_t sent);
    void on_key_sent(Transfer_Info& info);

    void check_timeouts(Clock::time_point now);
    void ask_about_stored_files(Clock::time_point now);
    void file_transfer_status_changed_callback(std::uint16_t transfer_id, Error status);
    void file_transfer_remove_callback(std::uint16_t transfer_id);
    /// @}

    const Status_Callback m_status_callback;
    commonlib::Transfer_Loop m_loop;
    Question_Callback m_question_callback; ///< Guarded by the loop's mutex.

    std::map<std::uint64_t, Server_Info> m_bandwidth_limit_servers;
    std::map<std::uint16_t, Transfer_Info> m_transfers;
    std::vector<std::uint16_t> m_free_transfer_ids;
    bool m_stopped = false;
};

} // namespace com::zentravox::clientlib
