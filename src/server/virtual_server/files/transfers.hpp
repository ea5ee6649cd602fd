#pragma once

#include <cstdint>

#include "server/virtual_server/files/file_request.hpp"

// Starting and stopping transfers. What goes wrong with one is told in a status notification and not in the reply,
// because only that names the transfer.

namespace com::zentravox::server {

struct Transfer_Wish {
    std::uint16_t client_transfer_id = 0;
    Channel_Path path;
    std::uint64_t protocol = 0;
};

struct Upload_Wish : Transfer_Wish {
    std::uint64_t size = 0;
    bool overwrite = false;
    bool resume = false;
};

Error initFileUpload(const File_Request& request, const Upload_Wish& wish);
Error initFileDownload(const File_Request& request, const Transfer_Wish& wish, std::uint64_t position);

/// An upload that only continued a file leaves it in place, unless the host lets the client delete it.
void stopFileTransfer(const File_Request& request, std::uint16_t server_transfer_id, std::uint16_t client_transfer_id,
                      bool delete_file);

/// Describes the server's transfers that have not ended.
Error sendFileTransferList(const File_Request& request);

/// Tells the host and the client of a transfer's end, unless that client has left.
void onFileTransferStatus(Server_Context& server, const serverlib::Transfer_Status_Event& event);

} // namespace com::zentravox::server
