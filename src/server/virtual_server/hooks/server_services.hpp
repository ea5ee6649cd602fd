#pragma once

#include "base/clock.hpp"
#include "server/virtual_server/hooks/server_events.hpp"
#include "server/virtual_server/hooks/server_file_transfers.hpp"
#include "server/virtual_server/hooks/server_permissions.hpp"

namespace boost::asio {
class io_context;
}

namespace com::zentravox::server {

class ClientVersionSignVerifier;

/// What the library lends to each of its virtual servers, and keeps alive for as long as they exist.
struct Server_Services {
    boost::asio::io_context& io; ///< Runs the commands and logins.
    Server_Events& events;
    Server_Permissions& permissions;
    Server_File_Transfers& file_transfers;
    ClientVersionSignVerifier& version_verifier;
    bool web_clients = false;
    const Clock& clock = Clock::steady();
};

} // namespace com::zentravox::server
