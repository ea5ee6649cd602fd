/*
 * Sends the changes that the host has staged for a channel or a server as one command. Each flush
 * first checks that an edit exists and has the right target, and a refusal at that point keeps the
 * edit. Then it takes the edit out, so from there on a failure, even one in sending, loses the
 * staged values and the host has to stage them again. All of it runs under the handler's lock.
 */
#include "client/connection/staged_edits.hpp"

#include "client/connection/quota_units.hpp"

namespace com::zentravox::client {
namespace {

// Limits channel commands to properties of these kinds; the server flush uses vf_all instead.
constexpr int editable = vf_public | vf_on_request | vf_write_only;

} // namespace

// Only logs and hands the error back. Whether the edit survives depends on whether the caller has
// already taken it.
Error Staged_Edits::refuse(Error error, std::string_view warning) const {
    m_state.log.warning(warning);
    return error;
}

Error Staged_Edits::updateChannel(ChannelID channel, const char* return_code) {
    const auto lock = m_state.lock();
    if (!m_pChannelEdit) return refuse(Error::ok_0x0003, "Invalid channel flush, did you edit it first?");
    if (m_pChannelEdit->target != channel)
        return refuse(Error::invalid_channel_id, "Invalid channelID passed to flush");
    // Checked before the edit is taken, so a flush without a connection can be repeated later.
    if (!m_state.m_pChanClients) return Error::not_connected;

    const Variables staged = take(m_pChannelEdit);
    const Channel* present = m_state.channel(channel);
    if (!present) return refuse(Error::invalid_channel_id, "Channel not found, unable to edit");
    const std::string changes = Variables::buildDiffString(*present, staged, editable);
    // Staging the values that the channel already has gives an empty difference, and then no
    // command is sent.
    if (changes.empty()) return Error::ok_0x0003;
    return m_sender.sendCommandPacket(ParameterBuilder("channeledit").add("cid", channel).insertPlainString(changes),
                                      return_code);
}

Error Staged_Edits::createChannel(ChannelID parent, const char* return_code) {
    const auto lock = m_state.lock();
    if (!m_pChannelEdit) return refuse(Error::invalid_channel_id, "Invalid create channel, did you edit it first?");
    // Target 0 marks a channel yet to be created. If channel 5 is being edited, this refuses and
    // leaves that edit in place.
    if (m_pChannelEdit->target != 0) {
        return refuse(Error::invalid_channel_id, "Invalid create channel, annother channel is being edited");
    }
    ParameterBuilder command("channelcreate");
    command.add("cpid", parent).insertPlainString(take(m_pChannelEdit).buildString(editable, true));
    return m_sender.sendCommandPacket(command, return_code);
}

Error Staged_Edits::updateServer(std::uint64_t server, const char* return_code) {
    const auto lock = m_state.lock();
    if (!m_pServerEdit) return refuse(Error::invalid_server_id, "Invalid server flush, did you edit it first?");
    if (m_pServerEdit->target != server) return refuse(Error::invalid_server_id, "Invalid serverID passed to flush");

    const Variables staged = take(m_pServerEdit);
    const Variables& present = m_state.m_pcurServerVariables;
    const auto transform = outgoing_server_transform(m_state.m_serverProtocolVersion);
    ParameterBuilder command("serveredit");
    command.add("sid", server);
    // The mirror describes one server. If that is not the target there is nothing to compare with,
    // so everything staged is sent.
    if (present.getVariableAsUInt64(VIRTUALSERVER_ID) != server) {
        command.insertPlainString(staged.buildString(vf_all, true, transform));
    } else {
        // Unlike in updateChannel, an empty difference does not stop the command: it goes out with
        // the server's id alone.
        command.insertPlainString(Variables::buildDiffString(present, staged, vf_all, transform));
        // The mirror never holds the password, so the difference would miss its removal.
        if (staged.isVariableSet(VIRTUALSERVER_PASSWORD)) {
            command.add("virtualserver_password", staged.getVariableAsString(VIRTUALSERVER_PASSWORD));
        }
    }
    return m_sender.sendCommandPacket(command, return_code);
}

} // namespace com::zentravox::client
