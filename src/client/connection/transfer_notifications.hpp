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

    /// @name The server's replies to the library's questions
    /// A server answers a connection's commands in order, each with its file information before its reply, but it
    /// sends no reply to a host's request that succeeds without a return code. So each question goes out right behind
    /// an opening that the server is sure to refuse: the file information between the two replies is the question's,
    /// and any other is the host's.
    /// @{
    /// The server has refused the opening of the oldest question, whose answer comes next.
    void settle_opening();
    /// What file information came for the question, if it may be the answer.
    std::optional<Stored_Size> settle_stored_size_question();
    /// Passes it on, without the handler's lock.
    void take_stored_size(const Stored_Size& stored);
    /// @}

private:
    struct Direction;

    /// A question that the server has yet to reply to, in the order asked.
    struct Asked {
        std::uint64_t connection;
        std::uint16_t transfer_id;
        ChannelID channel_id;
        bool has_gone = false; ///< The question went out behind its opening.
        bool is_open = false;  ///< The opening has been refused, so the question is being answered.
    };

    struct File_Info {
        ChannelID channel = 0;
        std::string name;
        std::uint64_t size = 0;
        std::uint64_t datetime = 0;
    };

    Error start_transfer(const ParameterParser& command, const Direction& direction);
    void report(const File_Info& info) const;
    bool is_answering_question();
    void forget_earlier_connections();

    Connection_State& m_state;
    Command_Sender& m_sender;
    /// Guarded by the handler's lock, like the next two.
    std::deque<Asked> m_asked;
    /// What came between the opening's reply and the question's. One file is asked about, so one entry answers.
    std::optional<File_Info> m_answer;
    std::size_t m_answer_entries = 0;
};

} // namespace com::zentravox::client
