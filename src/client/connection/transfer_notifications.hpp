#pragma once

#include <deque>
#include <string>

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

    /// Asks the server on behalf of an upload, if the connection that the question names is still the handler's. The
    /// answer goes to the file manager, not to the host.
    Error ask_stored_size(const Size_Question& question);

    /// The reply that ends such a question, which has been answered or refused.
    void settle_stored_size_question();

private:
    struct Direction;

    /// A question that the server has yet to reply to, in the order asked. The server answers in that order.
    struct Asked {
        std::uint64_t connection;
        std::uint16_t transfer_id;
        ChannelID channel_id;
        std::string file_name;
        bool answered = false;
    };

    Error start_transfer(const ParameterParser& command, const Direction& direction);
    bool take_stored_size(ChannelID channel, const std::string& name, std::uint64_t size);
    void forget_earlier_connections();

    Connection_State& m_state;
    Command_Sender& m_sender;
    std::deque<Asked> m_asked;
};

} // namespace com::zentravox::client
