// Adding, editing, moving, removing and counting clients.

#include <algorithm>
#include <array>
#include <tuple>

#include "common/chanclients/chan_clients.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

// Refused in editClient whenever they are set, in addition to what Client::gotValidFlags refuses.
constexpr std::array fixed_at_login{
    CLIENT_KEY_OFFSET,       CLIENT_TYPE,
    CLIENT_DEFAULT_CHANNEL,  CLIENT_DEFAULT_CHANNEL_PASSWORD,
    CLIENT_LAST_VAR_REQUEST, CLIENT_UNIQUE_IDENTIFIER,
};

// Limits are read as unsigned, so that a negative one never refuses.
bool is_full(const Channel& channel) {
    // With a limit of 5 the fifth client still gets in and the sixth does not. A limit of 0 is
    // full from the start.
    return !channel.getVariableAsBool(CHANNEL_FLAG_MAXCLIENTS_UNLIMITED) &&
           channel.getClientCount() >= channel.getVariableAsUInt(CHANNEL_MAXCLIENTS);
}

/// The channel whose family limit applies: the nearest that does not inherit it, if there is one.
const Channel* head_of_family(const Channel* channel) {
    // Ends with null if every channel up to the root inherits; moveClientCheck then applies no
    // family limit.
    while (channel && channel->getVariableAsBool(CHANNEL_FLAG_MAXFAMILYCLIENTS_INHERITED))
        channel = channel->getParentChannel();
    return channel;
}

bool is_family_full(const Channel& head) {
    return !head.getVariableAsBool(CHANNEL_FLAG_MAXFAMILYCLIENTS_UNLIMITED) &&
           head.getClientCountInFamilyTree() >= head.getVariableAsUInt(CHANNEL_MAXFAMILYCLIENTS);
}

} // namespace

// Zero means that no particular ID is wanted. A wanted ID that is live or dead is refused, never
// replaced by another, and a fresh one is handed out only if the options allow it.
std::pair<ClientID, Error> ChanClients::choose_client_id(ClientID wanted) {
    if (wanted != 0 && !m_clients.is_taken(wanted)) return {wanted, Error::ok};
    if (wanted != 0 || !m_options.assign_client_ids) return {0, Error::invalid_client_id};
    const ClientID id = getNewClientID();
    return {id, id != 0 ? Error::ok : Error::max_clients_protocol_limit_reached};
}

// All checks come before the client is made, so a refusal adds nothing to the tree. An unknown
// channel is noticed only after an ID was chosen, which may have moved the ID sequence on, but
// that ID stays free.
std::pair<ClientID, Error> ChanClients::newClient(std::optional<ClientID> id, ChannelID channelID,
                                                  const Variables& properties) {
    if (existsClientNickName(properties.getVariableAsString(CLIENT_NICKNAME)))
        return {0, Error::nickname_is_already_in_use};
    const auto [chosen, error] = choose_client_id(id.value_or(0));
    if (error) return {0, error};
    Channel* channel = getChannel(channelID);
    if (!channel) return {0, Error::invalid_channel_id};

    // The constructor enters the channel and add registers ID and nickname, so the observer sees a
    // client that is already in place.
    m_observer.on_client_added(
        m_clients.add(std::make_unique<Client>(m_ServerID, chosen, channel, properties, m_clock)));
    // The channel now has a client, so it must no longer be waiting for its timeout.
    removeChannelFromTimeoutWatch(channel, true, true);
    return {chosen, Error::ok};
}

// An ID of 0 asks for an assigned one, just like an empty optional. On failure the result is 0 and
// the reason is in the error.
ClientID ChanClients::newClient(ClientID id, ChannelID channelID, const Variables& properties, Error& error) {
    std::tie(id, error) = newClient(std::optional(id), channelID, properties);
    return id;
}

ClientID ChanClients::newClient(ChannelID channelID, const Variables& properties, Error& error) {
    return newClient(0, channelID, properties, error);
}

// The checks run in a fixed order: for an unknown client, a change of its type gives
// invalid_client_id, while a bad nickname is reported first. No property is written until all
// checks, the rename included, have passed.
Error ChanClients::editClient(ClientID id, const Variables& changes) {
    if (auto error = Client::gotValidFlags(changes)) return error;
    Client* client = getClient(id);
    if (!client) return Error::invalid_client_id;
    if (std::ranges::any_of(fixed_at_login, [&](std::size_t index) { return changes.isVariableSet(index); })) {
        return Error::invalid_parameter;
    }
    if (changes.isVariableSet(CLIENT_NICKNAME)) {
        // Must precede updateVariables, which would overwrite the old nickname by which the
        // registry entry is found.
        if (auto error = rename_client(*client, changes.getVariableAsString(CLIENT_NICKNAME))) return error;
    }
    client->updateVariables(changes, vf_all);
    client->setChannelGetClientString();
    return Error::ok;
}

Error ChanClients::rename_client(Client& client, const std::string& nickname) {
    if (existsClientNickName(nickname)) return Error::nickname_is_already_in_use;
    // The old entry has to go while the client still carries the old name, because
    // release_nickname looks it up by that name. The new one is claimed only after the property is
    // set, for the same reason.
    if (!m_clients.release_nickname(client)) m_logger.error("editClient() couldn't find old nickname in list");
    client.setVariableAsString(CLIENT_NICKNAME, nickname);
    m_clients.claim_nickname(client);
    m_observer.on_client_renamed(client);
    return Error::ok;
}

// Changes nothing. Ignoring the limits skips only the two counts; both channels must still exist
// and differ.
Error ChanClients::moveClientCheck(ClientID id, ChannelID channelID, bool ignore_limits) const {
    const Client* client = getClient(id);
    if (!client) return Error::invalid_client_id;
    const Channel* target = getChannel(channelID);
    // The client's present channel must be found too, since moveClient uses both channels without
    // testing them again.
    if (!target || !getChannel(client->getClientChannelID())) return Error::invalid_channel_id;
    if (target == client->getClientChannel()) return Error::already_member_of_channel;
    if (ignore_limits) return Error::ok;

    // The default channel is exempt from its own limit, but not from the family limit below.
    if (channelID != m_DefaultChannelID && is_full(*target)) return Error::channel_maxclient_reached;
    const Channel* head = head_of_family(target);
    // A client already inside the family does not raise its count, so with 10 of 10 places taken
    // it can still move between the family's channels, while one from outside is refused.
    if (head && is_family_full(*head) && !head->isClientInFamilyTree(id)) return Error::channel_maxfamily_reached;
    return Error::ok;
}

Error ChanClients::moveClient(ClientID id, ChannelID channelID) {
    // Limits are not applied here; a caller that wants them must run moveClientCheck without
    // ignore_limits first.
    if (auto error = moveClientCheck(id, channelID, true)) return error;
    Client* client = getClient(id);
    Channel* former = client->getClientChannel();
    Channel* target = getChannel(channelID);

    // Leaving comes first, and the target is entered only if that succeeded.
    const bool moved = !former->clientLeftChannel(id) && !target->clientEnterChannel(client);
    ZVX_ASSERT(moved, m_logger.name, {}, m_logger.id);
    removeChannelFromTimeoutWatch(target, true, true);
    // Comes after the client has left, so that the watch sees the former channel without it.
    addChannelToTimeoutWatch(former, true, true);
    return Error::ok;
}

// Expects a live ID. An unknown ID or a missing channel is logged and nothing is removed.
void ChanClients::remove_client(ClientID id, bool keep_id_dead) {
    if (!m_clients.is_taken(id)) return m_logger.error("delClient() client does not exist");
    const Client* client = getClient(id);
    ZVX_ASSERT(client != nullptr, m_logger.name, {}, m_logger.id);
    // Looked up now, because the client is destroyed before its channel is handed to the timeout
    // watch.
    Channel* channel = getChannel(client->getClientChannelID());
    if (!channel) return m_logger.error("delClient() Unknown channel the client claims to be in");

    // The nickname is released and the observer told while the client still exists. Its
    // destructor, run by removeClient, then takes it out of the channel.
    if (!m_clients.release_nickname(*client)) m_logger.error("delClient() client name not in name list");
    m_observer.on_client_deleting(*client);
    m_clients.removeClient(id, keep_id_dead);
    addChannelToTimeoutWatch(channel, true, true);
}

Error ChanClients::updateClientIdleTime(ClientID id) {
    Client* client = getClient(id);
    if (!client) return Error::invalid_client_id;
    client->updateClientIdleTime();
    return Error::ok;
}

// Unknown targets are appended to the list and do not stop the others from being muted.
Error ChanClients::muteClient(ClientID id, std::span<const ClientID> targets, std::vector<ClientID>& not_found) {
    Client* client = getClient(id);
    if (!client) return Error::invalid_client_id;
    for (const auto targetID : targets) {
        if (Client* target = getClient(targetID)) {
            client->setClientMute(target);
        } else {
            not_found.push_back(targetID);
        }
    }
    return Error::ok;
}

Error ChanClients::unmuteClient(ClientID id, std::span<const ClientID> targets) {
    Client* client = getClient(id);
    if (!client) return Error::invalid_client_id;
    // Targets that are unknown or not muted are passed over silently, as setClientUnMute ignores
    // an ID it does not hold.
    for (const auto targetID : targets) client->setClientUnMute(targetID);
    return Error::ok;
}

std::size_t ChanClients::getClientCountWithoutServerQueries() const {
    std::size_t count = 0;
    m_clients.for_each([&](const Client& client) { count += client.isServerQueryClient() ? 0 : 1; });
    return count;
}

void ChanClients::getClientList(FastCountList<ClientID>& list) const {
    m_clients.for_each([&](const Client& client) { list.push_back(client.getClientID()); });
}

void ChanClients::getClientDBIDSet(std::set<ClientDBID>& ids) const {
    // Every client reports the database ID 0, so the set gains at most that one entry.
    m_clients.for_each([&](const Client& client) { ids.insert(client.getClientDBID()); });
}

} // namespace com::zentravox
