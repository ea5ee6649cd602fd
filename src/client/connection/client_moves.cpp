/*
 * Applies each set of a move command to the mirror, tells the host, and brings playback and
 * capture in line. A set is first checked against the mirror, then applied, then reported. All
 * this happens under the state lock, while playback and capture are called only after its release.
 * If the own client leaves, the lock is handed to the connector instead and the command ends
 * there.
 */
#include "client/connection/client_moves.hpp"

#include <utility>
#include <vector>

namespace com::zentravox::client {

// Logs the pieces and returns the error unchanged, so a caller can refuse in a single return.
Error Client_Moves::refuse(Error error, const auto&... reason) const {
    m_state.log.error(reason...);
    return error;
}

Error Client_Moves::notifyUIClientMove(Visibility visibility, const ParameterParser& command) {
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    // Aggregate initialisation sets the first member, the visibility, and leaves the defaults in
    // the rest. It has to come before read, which depends on it.
    Client_Move move{visibility};
    if (auto error = move.read(command)) return error;

    // Remembered because follow can change m_channelID; the comparison after the loop shows
    // whether the own client ended up elsewhere.
    const ChannelID own_channel = m_state.m_channelID;
    std::vector<ClientID> out_of_view;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        ClientID id = 0;
        if (auto error = set.get("clid", id)) return error;
        // A failure returns at once. The sets before it stay applied, and playback and capture are
        // not called.
        if (auto error = follow(move, id, set)) return error;
        if (visibility != LEAVE_VISIBILITY) continue;
        if (id == m_state.m_clientID) {
            // Any sets after the own client's are skipped, as the whole connection goes.
            m_connector.statusDisconnectedConnectionGone(std::move(lock), move.ending());
            return Error::ok;
        }
        out_of_view.push_back(id);
    }
    const bool changed_channel = m_state.m_channelID != own_channel;
    lock.unlock();

    // The list is empty unless the command was a leave.
    m_playback.forget_clients(out_of_view);
    if (changed_channel) m_capture.follow_own_channel();
    return Error::ok;
}

Error Client_Moves::follow(const Client_Move& move, ClientID id, const ParameterParser& set) {
    ChannelID old_channel = 0;
    if (auto error = check(move, id, old_channel)) return error;
    const bool is_own = id == m_state.m_clientID;
    // The dereference relies on check having found the target channel. A target of 0 has no
    // channel to enter.
    if (is_own && move.to != 0) enter_channel(*m_state.channel(move.to));

    if (auto error = move.visibility == ENTER_VISIBILITY ? add_to_mirror(id, move.to, set) : Error::ok) return error;
    if (auto error = move.visibility == RETAIN_VISIBILITY ? move_in_mirror(id, move.to) : Error::ok) return error;
    if (!move.report(m_state.events, id, old_channel)) return refuse(Error::invalid_parameter, "Invalid client move");
    if (!move.is_consistent(is_own))
        m_state.log.warning("Reason ", move.reason, " does not fit the move of client ", id);

    // This must precede the removal below, while the client is still in the mirror. The own
    // client's transmission is left alone.
    if (move.visibility != ENTER_VISIBILITY && !is_own) m_state.end_transmission(id);
    if (move.visibility == LEAVE_VISIBILITY) m_state.m_pChanClients->delClient(id);
    return Error::ok;
}

/// Holds the move against the mirror, which knows best where a client in view has been.
Error Client_Moves::check(const Client_Move& move, ClientID id, ChannelID& old_channel) const {
    const Client* client = m_state.client(id);
    if (move.visibility == ENTER_VISIBILITY) {
        if (client) return refuse(Error::invalid_client_id, "Already known Client entering");
    } else if (!client) {
        return refuse(Error::invalid_client_id, "Unknown Client moving clientID: ", id, ", from channelID: ", move.from,
                      ", to channelID: ", move.to);
    }
    // For a client in view the mirror's channel wins over the command's. If the command says 7 and
    // the mirror 9, a leave is logged as odd and reported to the host as coming from 9.
    old_channel = client ? client->getClientChannelID() : move.from;
    if (move.visibility == LEAVE_VISIBILITY && move.from != old_channel) {
        m_state.log.warning("Client ", id, " leaves channel ", move.from, ", but was in channel ", old_channel);
    }
    // Channel 0 means no channel, so there is nothing to look up.
    if (old_channel != 0 && !m_state.channel(old_channel)) {
        return refuse(Error::invalid_channel_id, "Unknown \"from\"-channel in client move");
    }
    if (move.to != 0 && !m_state.channel(move.to)) {
        return refuse(Error::invalid_channel_id, "Unknown \"to\"-channel in Client move");
    }
    return Error::ok;
}

// Caches the channel's ID and codec encryption flag in the state, and marks the channel as
// subscribed.
void Client_Moves::enter_channel(Channel& channel) {
    m_state.m_channelID = channel.getChannelID();
    m_state.m_channelCodecIsUnencrypted = channel.getVariableAsBool(CHANNEL_CODEC_IS_UNENCRYPTED);
    channel.setVariableAsBool(CHANNEL_FLAG_ARE_SUBSCRIBED, true);
}

// The parsed properties are corrected before the client is created, so the order matters: parsing
// last would bring the server's values back. For the own client the local record supplies the
// talking flag and talk power.
Error Client_Moves::add_to_mirror(ClientID id, ChannelID channel, const ParameterParser& set) {
    Variables properties(registeredClientVariables());
    if (auto error = properties.parsString(set, vf_all)) return error;
    if (id == m_state.m_clientID) {
        copy_property(m_own.record(), properties, CLIENT_FLAG_TALKING);
        copy_property(m_own.record(), properties, CLIENT_TALK_POWER);
    } else {
        // A whisper can be under way when its sender comes back into view.
        const DecodeManager* decoders = m_state.m_pDecodeManager;
        // Without a decode manager the client counts as not talking.
        properties.setVariableAsBool(CLIENT_FLAG_TALKING,
                                     decoders && decoders->isTalking(m_state.m_serverConnectionHandlerID, id));
    }
    const Error error = m_state.m_pChanClients->newClient(std::optional(id), channel, properties).second;
    return error ? refuse(error, "Invalid Client entering: ", error.message()) : Error::ok;
}

Error Client_Moves::move_in_mirror(ClientID id, ChannelID channel) {
    const Error error = m_state.m_pChanClients->moveClient(id, channel);
    return error ? refuse(error, "Invalid Client moving: ", error.message()) : Error::ok;
}

} // namespace com::zentravox::client
