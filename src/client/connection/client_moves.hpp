/*
 * Takes the three move commands of the server into one routine that differs only by visibility.
 * That routine calls follow for each client, which checks the move, updates the mirror and reports
 * to the host.
 */
#pragma once

#include <string_view>

#include "client/connection/capture_binding.hpp"
#include "client/connection/client_move.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/connector.hpp"
#include "client/connection/own_client.hpp"
#include "client/connection/playback_binding.hpp"

namespace com::zentravox::client {

/// Follows clients as they come into view, change channel and leave. The own client takes the encoder with it, and
/// its leaving ends the connection.
class Client_Moves {
public:
    Client_Moves(Connection_State& state, Own_Client& own, Capture_Binding& capture, Playback_Binding& playback,
                 Connector& connector)
        : m_state(state), m_own(own), m_capture(capture), m_playback(playback), m_connector(connector) {}

    // The visibility comes from the command's name and is passed on as a value, so the three
    // handlers need no logic of their own.
    Error processClientEnterView(const ParameterParser& command) {
        return notifyUIClientMove(ENTER_VISIBILITY, command);
    }
    Error processClientMoved(const ParameterParser& command) { return notifyUIClientMove(RETAIN_VISIBILITY, command); }
    Error processClientLeftView(const ParameterParser& command) {
        return notifyUIClientMove(LEAVE_VISIBILITY, command);
    }

private:
    Error notifyUIClientMove(Visibility visibility, const ParameterParser& command);
    // Expects the state lock to be held by the caller, as do the helpers below that it calls.
    Error follow(const Client_Move& move, ClientID id, const ParameterParser& set);
    // Changes nothing in the mirror, and sets old_channel for the report.
    Error check(const Client_Move& move, ClientID id, ChannelID& old_channel) const;
    Error add_to_mirror(ClientID id, ChannelID channel, const ParameterParser& set);
    Error move_in_mirror(ClientID id, ChannelID channel);
    void enter_channel(Channel& channel);
    // A template whose body is in the source file, so it can be used only there.
    Error refuse(Error error, const auto&... reason) const;

    Connection_State& m_state;
    Own_Client& m_own;
    Capture_Binding& m_capture;
    Playback_Binding& m_playback;
    Connector& m_connector;
};

} // namespace com::zentravox::client
