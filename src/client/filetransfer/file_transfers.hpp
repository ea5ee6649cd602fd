#pragma once

#include <cstdint>
#include <string>

#include "base/clock.hpp"
#include "client/filetransfer/stop_info.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox::client {

/// The server's go-ahead for a transfer.
struct Transfer_Start {
    std::uint16_t client_transfer_id = 0;
    std::uint16_t server_transfer_id = 0;
    std::string key;
    std::string address;
    unsigned port = 0; ///< As the server sent it, so not checked.
    bool old_protocol = true;
};

/// What an upload that waits for its server's close asks that server: how much of the file it has stored. It is to
/// be asked on the connection that `connection` counts, and on no other.
struct Size_Question {
    std::uint16_t transfer_id = 0;
    std::uint64_t connection = 0;
    std::uint64_t channel_id = 0;
    std::string password_hash;
    std::string file_name; ///< On the server, with its folder.
};

/// What all transfers of one handler have moved. Rates are bytes a second, and may be NaN while none is known.
struct Transfer_Traffic {
    double send_rate = 0;
    double receive_rate = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
};

/// The file manager, as a connection sees it. Any thread may call it, and it never calls back.
///
/// A transfer ID comes from the server: one that is not of this handler's transfers is `invalid_file_transfer_id`.
class File_Transfers {
public:
    virtual void add_server(std::uint64_t handler_id) = 0;
    virtual void remove_server(std::uint64_t handler_id) = 0;

    /// The handler's connection to its server has ended, so that the server can no longer report on a transfer. An
    /// upload whose server does not close in time is interrupted, rather than lost; the others go on. Whatever server
    /// the handler connects to next can neither start nor end them.
    virtual void connection_ended(std::uint64_t handler_id) = 0;

    /// These give `file_transfer_canceled`, with `halted` set, if the host has halted the transfer meanwhile.
    virtual clientlib::Stop_Info start_upload(std::uint64_t handler_id, const Transfer_Start& start,
                                              std::uint64_t offset) = 0;
    virtual clientlib::Stop_Info start_download(std::uint64_t handler_id, const Transfer_Start& start,
                                                std::uint64_t size) = 0;

    virtual Error cancel(std::uint64_t handler_id, std::uint16_t transfer_id, bool delete_file, Error status) = 0;

    /// The server's answer to a `Size_Question` of the transfer.
    virtual void take_stored_size(std::uint64_t handler_id, std::uint16_t transfer_id, std::uint64_t size) = 0;
    virtual Error set_remote_size_and_cancel(std::uint64_t handler_id, std::uint16_t transfer_id, std::uint64_t size,
                                             Error status) = 0;

    /// @return `invalid_server_connection_handler_id` for a handler that was not added.
    virtual Error get_server_bandwidth_info(std::uint64_t handler_id, Clock::time_point now,
                                            Transfer_Traffic& traffic) = 0;

protected:
    ~File_Transfers() = default;
};

} // namespace com::zentravox::client
