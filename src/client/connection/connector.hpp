#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/connection/connection_figures.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/login_handshake.hpp"
#include "client/connection/login_request.hpp"
#include "client/connection/playback_binding.hpp"
#include "client/connection/voice_receiver.hpp"

namespace com::zentravox::client {

/// Begins and ends connections, on sockets that last as long as the handler.
class Connector {
public:
    Connector(Connection_State& state, Command_Sender& sender, Own_Client& own, Login_Handshake& handshake,
              Connection_Figures& figures, Voice_Receiver& voices, Playback_Binding& playback)
        : m_state(state),
          m_sender(sender),
          m_own(own),
          m_handshake(handshake),
          m_figures(figures),
          m_voices(voices),
          m_playback(playback) {}

    Error open_sockets(int local_port);

    /// Gives up the connection without telling anybody. Afterwards no thread of the transport is in the handler.
    void close_sockets();

    /// After `trying_to_connect_to_a_server_with_an_unsupported_ip_protocol` the handler counts as connecting until
    /// it is stopped.
    Error startConnection(Login_Request request);

    /// After the login this only says goodbye: the connection ends with the server's answer, or for lack of one.
    Error stopConnection(const std::string& quit_message);

    std::string encryptClientPassword(const std::string& password) const;

    /// The one way out of a connection, which the host hears of once. It releases the caller's only hold of the lock.
    void statusDisconnectedConnectionGone(Handler_Lock lock, Error reason);
    void statusDisconnected(Handler_Lock lock) { statusDisconnectedConnectionGone(std::move(lock), Error::ok); }

private:
    void write_login_properties(const Login_Request& request);
    std::shared_ptr<GenericSocketData> getSocketDataFromSendTo() const;
    void forget_server();
    void init_client_and_server_variables();

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    Login_Handshake& m_handshake;
    Connection_Figures& m_figures;
    Voice_Receiver& m_voices;
    Playback_Binding& m_playback;

    /// One for each address family. Constant once they are open.
    std::vector<std::shared_ptr<GenericSocketData>> m_socketDataList;
};

} // namespace com::zentravox::client
