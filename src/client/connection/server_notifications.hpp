#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/connector.hpp"
#include "client/connection/own_client.hpp"
#include "client/connection/playback_binding.hpp"
#include "client/connection/transfer_notifications.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// The server's properties, its replies to requests, and the texts that it passes on.
class Server_Notifications {
public:
    Server_Notifications(Connection_State& state, Command_Sender& sender, Own_Client& own, Playback_Binding& playback,
                         Connector& connector, Transfer_Notifications& transfers)
        : m_state(state),
          m_sender(sender),
          m_own(own),
          m_playback(playback),
          m_connector(connector),
          m_transfers(transfers) {}

    Error processServerEdited(const ParameterParser& command);
    Error processServerUpdated(const ParameterParser& command);

    /// The reply to any request, successful or not. While connecting it is the refusal of the login.
    Error processError(const ParameterParser& command);
    Error processTextMessage(const ParameterParser& command);
    Error processNotifyChatLoginToken(const ParameterParser& command);
    Error processNotifyAuthenticationToken(const ParameterParser& command);

private:
    using Token_Callback = void (*ClientUIFunctions::*)(std::uint64_t, const char*);

    struct Reply {
        std::uint32_t code = 0;
        std::string message;
        std::optional<std::string> return_code;
        bool is_for_the_library = false;                                ///< And not for the host.
        std::optional<Transfer_Notifications::Stored_Size> stored_size; ///< The answer to the library's question.
    };

    Error read_server_properties(const ParameterParser& command);
    Error settle_own_request(Reply& reply);
    Error report(const Reply& reply, const ParameterParser& command) const;
    Error report_token(const ParameterParser& command, Token_Callback callback) const;

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    Playback_Binding& m_playback;
    Connector& m_connector;
    Transfer_Notifications& m_transfers;
};

} // namespace com::zentravox::client
