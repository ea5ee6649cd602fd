/*
 * Handles what the server says of clients other than their moves: changed properties, answers to
 * ID queries, whisper lists and pokes. An update goes into the mirror first, under the state lock;
 * the own client's record is then brought in line with the mirror. Playback, integrations and the
 * host are told after the lock is released. Malformed parameters are returned as an error, while
 * an oversized whisper list is only logged.
 */
#include "client/connection/client_notifications.hpp"

#include <array>
#include <vector>

#include "client/connection/notification_reading.hpp"
#include "client/connection/talk_rights.hpp"

namespace com::zentravox::client {
namespace {

/// Properties of the own client on which the server has the last word.
constexpr std::array decided_by_server{CLIENT_IS_TALKER,        CLIENT_IS_CHANNEL_COMMANDER, CLIENT_TALK_REQUEST,
                                       CLIENT_TALK_REQUEST_MSG, CLIENT_FLAG_AVATAR,          CLIENT_MYZENTRAVOX_ID};

/// A target that cannot be read is nobody.
template <class ID>
std::vector<ID> take_targets(MultiParameterParser& sets, std::size_t count) {
    // The targets start at zero, and one that cannot be read stays so. Each call advances the
    // shared sets, so the caller must have checked that enough are left.
    std::vector<ID> targets(count);
    for (ID& target : targets) sets.getNext()->get("id", target);
    return targets;
}

} // namespace

Error Client_Notifications::processClientUpdated(const ParameterParser& command) {
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    ClientID id = 0;
    Variables changes(registeredClientVariables());
    InvokerData invoker;
    if (auto error = command.get("clid", id)) return error;
    // Everything is parsed before the mirror is touched, so a malformed update or invoker block
    // changes nothing.
    if (auto error = changes.parsString(command, vf_all)) return failed_update(error);
    if (auto error = command.existsParam("invokerid") ? parseInvokerBlock(command, invoker) : Error::ok) return error;
    if (auto error = m_state.m_pChanClients->editClient(id, changes)) return failed_update(error);

    // The lookup relies on editClient having accepted the ID. The reference is used only until the
    // lock is released; later steps work on the local changes.
    const Client& client = *m_state.client(id);
    const bool is_own = id == m_state.m_clientID;
    // A client that has just become silent or lost its talk power in its channel may still be
    // heard, so its transmission is ended here.
    if (is_silent(client) || !has_talk_power(client, *client.getClientChannel())) m_state.end_transmission(id);
    if (is_own) adopt_own_properties(client);
    lock.unlock();

    if (changes.isVariableSet(CLIENT_IS_PRIORITY_SPEAKER)) {
        m_playback.call(&audio::Playback_Base::set_client_priority_speaker, id,
                        changes.getVariableAsBool(CLIENT_IS_PRIORITY_SPEAKER));
    }
    // Looks at the changes and not the mirror, so an update that leaves this property out does not
    // trigger the check.
    if (is_own && !changes.getVariableAsString(CLIENT_MYZENTRAVOX_ID).empty())
        m_integrations.check_integration_status();
    m_state.events.post(&ClientUIFunctions::onUpdateClientEvent, id, invoker.id, invoker.name,
                        invoker.unique_identifier);
    return Error::ok;
}

Error Client_Notifications::failed_update(Error error) const {
    m_state.log.error("Error during processClientUpdate");
    return error;
}

// Copies from the mirror, which also holds what this update did not mention. The talk power goes
// straight into the record, the other properties through adopt.
void Client_Notifications::adopt_own_properties(const Client& mirrored) {
    copy_property(mirrored, m_own.record(), CLIENT_TALK_POWER);
    for (const auto property : decided_by_server) m_own.adopt(property, mirrored.getVariableAsString(property));
}

Error Client_Notifications::processClientIDs(const ParameterParser& command) {
    std::string unique_identifier;
    if (auto error = command.get("cluid", unique_identifier)) return error;
    // Posts one event for each set. The finishing event follows only if all sets could be read.
    for (const ParameterParser& set : MultiParameterParser(command)) {
        ClientID id = 0;
        std::string name;
        if (auto error = read_parameters(set, "clid", id, "name", name)) return error;
        m_state.events.post(&ClientUIFunctions::onClientIDsEvent, unique_identifier, id, name);
    }
    m_state.events.post(&ClientUIFunctions::onClientIDsFinishedEvent);
    return Error::ok;
}

Error Client_Notifications::processClientSetWhisperList(const ParameterParser& command) {
    std::uint16_t channel_count = 0, client_count = 0;
    if (auto error = read_parameters(command, "cidc", channel_count, "clidc", client_count)) return error;
    MultiParameterParser sets(command);
    // The channels come first in the sets, then the clients. Counts of 2 and 1 need at least three
    // sets: the first two give channels, the third a client. Surplus sets are ignored.
    if (sets.getParameterParserCount() < std::size_t{channel_count} + client_count) {
        m_state.log.error("Error during processClientSetWhisperList");
        return Error::invalid_parameter;
    }
    const auto channels = take_targets<ChannelID>(sets, channel_count);
    const auto clients = take_targets<ClientID>(sets, client_count);
    // A server relays longer lists than we take, and from any client. That must not cost us the connection.
    if (m_voice.setWhisperList(channels, clients, channels.empty() && clients.empty()))
        m_state.log.warning("Ignored a whisper list with too many targets");
    return Error::ok;
}

// Reads the invoker and the message only to find out whether they are well formed; both are then
// dropped.
Error Client_Notifications::processClientPoke(const ParameterParser& command) {
    InvokerData invoker;
    std::string message;
    if (auto error = parseInvokerBlock(command, invoker)) return error;
    return command.get("msg", message);
}

} // namespace com::zentravox::client
