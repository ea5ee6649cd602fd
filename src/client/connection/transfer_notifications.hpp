#pragma once

#include <deque>
#include <optional>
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

    /// What the server said of an upload's file in answer to the library's question.
    struct Stored_Size {
        std::uint16_t transfer_id = 0;
        std::uint64_t size = 0;
    };

    /// @name The server's reply to a command, which ends the answer to it
    /// A command's file information comes before its reply, and only the reply says whose command it was.
    /// @{
    /// For the library's question, answered or refused: what file information came for it is not the host's.
    std::optional<Stored_Size> settle_stored_size_question();
    /// Passes it on, without the handler's lock.
    void take_stored_size(const Stored_Size& stored);
    /// For any other command: what file information came for it is the host's.
    void release_held_info();
    /// @}

private:
    struct Direction;

    /// A question that the server has yet to reply to, in the order asked. The server answers in that order.
    struct Asked {
        std::uint64_t connection;
        std::uint16_t transfer_id;
        ChannelID channel_id;
    };

    struct File_Info {
        std::uint64_t connection = 0;
        ChannelID channel = 0;
        std::string name;
        std::uint64_t size = 0;
        std::uint64_t datetime = 0;
    };

    Error start_transfer(const ParameterParser& command, const Direction& direction);
    void hold_or_report(File_Info info, bool may_answer_question);
    void report(const File_Info& info) const;
    void forget_earlier_connections();

    Connection_State& m_state;
    Command_Sender& m_sender;
    /// Guarded by the handler's lock, like the next.
    std::deque<Asked> m_asked;
    /// The last file information since the last reply, if it may answer the oldest question. It is held back from the
    /// host until the reply shows whose it is; the server's host may have named the file otherwise than it was asked.
    std::optional<File_Info> m_held;
};

} // namespace com::zentravox::client
