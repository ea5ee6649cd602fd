/*
 * Declares the handlers that keep the channel mirror in step with the server. The command
 * dispatcher looks up a command's name and calls the matching process method with the parsed
 * parameters and no lock held. Whatever Error comes back decides the connection's fate: anything
 * but ok ends it. The handlers share the connection state and the bindings by reference.
 */
#pragma once

#include <cstdint>

#include "client/connection/capture_binding.hpp"
#include "client/connection/command_sender.hpp"
#include "client/connection/connection_state.hpp"
#include "client/connection/own_client.hpp"
#include "client/connection/playback_binding.hpp"
#include "common/commands/parameter_parser.hpp"

namespace com::zentravox::client {

/// Builds the mirror from the server's channel list, and keeps its channels in step. Where a command has several
/// parameter sets, those before a failing one stay applied.
class Channel_Notifications {
public:
    // Stores references only, so all five objects must outlive this one.
    Channel_Notifications(Connection_State& state, Command_Sender& sender, Own_Client& own, Capture_Binding& capture,
                          Playback_Binding& playback)
        : m_state(state), m_sender(sender), m_own(own), m_capture(capture), m_playback(playback) {}

    Error processChannelList(const ParameterParser& command);
    Error processChannelListFinished(const ParameterParser& command);
    Error processChannelCreated(const ParameterParser& command);
    Error processChannelEdited(const ParameterParser& command);
    Error processChannelDeleted(const ParameterParser& command);
    Error processChannelMoved(const ParameterParser& command);
    Error processChannelDescriptionChanged(const ParameterParser& command);
    Error processChannelPasswordChanged(const ParameterParser& command);
    Error processChannelSubscribed(const ParameterParser& command);
    Error processChannelUnsubscribed(const ParameterParser& command);

private:
    using Channel_Callback = void (*ClientUIFunctions::*)(std::uint64_t, ChannelID);

    // The set is one channel's share of a command that can carry several.
    Error add_listed_channel(const ParameterParser& set, bool on_top);
    // The result comes back through time; the returned Error tells only whether reading worked.
    Error read_empty_since(const ParameterParser& set, std::uint64_t& time) const;
    Error edit(Channel& channel, const Variables& changes);
    Error notifyUIEditedChannel(ChannelID id, const ParameterParser& command) const;
    // Takes the callback as a member pointer, so events that carry nothing but the channel's ID
    // can share this one method.
    Error report_channel(const ParameterParser& command, Channel_Callback callback) const;

    Connection_State& m_state;
    Command_Sender& m_sender;
    Own_Client& m_own;
    Capture_Binding& m_capture;
    Playback_Binding& m_playback;
};

} // namespace com::zentravox::client
