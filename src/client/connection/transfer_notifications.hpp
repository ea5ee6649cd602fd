#pragma once

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/filetransfer/file_transfers.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// Passes the server's word on transfers to the file manager, and its file lists to the host. What the file manager
/// makes of it never ends the connection.
class Transfer_Notifications {
public:
    Transfer_Notifications(Connection_State& state, Command_Sender& sender) : m_state(state), m_sender(sender) {}

    Error processStartFileUpload(const ParameterParser& command);
    Error processStartFileDownload(const ParameterParser& command);
    Error processStatusFileTransfer(const ParameterParser& command);
    Error processFileList(const ParameterParser& command);
    Error processFileListFinished(const ParameterParser& command);
    Error processFileInfo(const ParameterParser& command);

private:
    struct Direction;

    Error start_transfer(const ParameterParser& command, const Direction& direction);

    Connection_State& m_state;
    Command_Sender& m_sender;
};

} // namespace com::zentravox::client
