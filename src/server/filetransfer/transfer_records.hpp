#pragma once

#include <cstdint>
#include <string>

#include "common/errors/error.hpp"
#include "common/filetransfer/transfer_info.hpp"

// What the virtual servers and the file manager tell each other about a transfer.

namespace com::zentravox::serverlib {

/// The client that asked for a transfer. The transfer can outlive it, and its ID then go to another.
struct Transfer_Owner {
    std::uint64_t virtual_server_id = 0;
    std::uint16_t client_id = 0;
    std::uint64_t login = 0; ///< Tells the holders of one ID apart.

    friend bool operator==(const Transfer_Owner&, const Transfer_Owner&) = default;
};

/// A file as a client names it.
struct Channel_File {
    std::uint64_t channel_id = 0;
    std::string name;
};

struct Transfer_Request {
    Transfer_Owner owner;
    std::string client_address;
    std::uint16_t client_transfer_id = 0;
    bool legacy_peer = false;

    Channel_File requested{};
    std::string local_folder; ///< With its trailing separator.
    std::string file_name;

    std::string key;
    /// Announces the transfer to the client. If the transfer fails before that, there is only its status event.
    commonlib::Transfer_Ready onStarted;
};

/// The end of a transfer.
struct Transfer_Status_Event {
    Transfer_Owner owner;
    std::uint16_t transfer_id = 0;
    std::uint16_t client_transfer_id = 0;
    Error status;
    bool server_sends = false;
    std::uint64_t local_size = 0;
    std::uint64_t reported_size = 0; ///< How much of the file its receiver has; 0 if it was in the way.
    bool reply_pending = false;      ///< The transfer was never announced.
};

/// A transfer at one moment.
struct Transfer_List_Entry {
    Transfer_Owner owner;
    Channel_File requested;
    commonlib::Shared_Immutable_Info immutable;
    commonlib::File_Transfer_Mutable_Info progress;
    commonlib::Transfer_Bandwidth_Info speed;
};

} // namespace com::zentravox::serverlib
