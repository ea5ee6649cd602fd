/*
 * Keeps one client's links to its channel, its subscriptions and the clients it mutes in step with
 * the other end of each link. The constructor enters the channel, and cleanupClient, which the
 * destructor also calls, takes every link apart again. A mute is stored in both clients, so
 * setClientMute and setClientUnMute write to both. Channel changes start in Channel, which calls
 * back into the private methods here. Edits are checked by static functions that see only the
 * changes, not the client.
 */
#include "common/chanclients/client.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/text_properties.hpp"
#include "common/commands/parameter_builder.hpp"
#include "common/net/transmission_receive_base.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr Log_Channel logger{"Client"};
constexpr std::size_t min_nickname_characters = 3;
constexpr std::size_t max_nickname_characters = 64;

constexpr std::array never_edited{CLIENT_UNIQUE_IDENTIFIER, CLIENT_FLAG_TALKING, CLIENT_INPUT_DEACTIVATED};

Error check_nickname(const std::string& nickname) {
    const auto length = count_characters(nickname);
    if (!length) return Error::convert_error;
    // Both bounds are inclusive: 3 and 64 characters pass, 2 and 65 do not.
    if (*length < min_nickname_characters || *length > max_nickname_characters) return Error::invalid_parameter_size;
    return Error::ok;
}

} // namespace

Client::Client(std::uint64_t serverID, ClientID id, Channel* channel, const Variables& properties, const Clock& clock)
    : Variables(properties), m_ClientID(id), m_ServerID(serverID), m_IdleTime(true, clock) {
    // A client made without a channel belongs to none, and getClientChannelID then gives 0.
    if (!channel) return;
    const auto error = channel->clientEnterChannel(this);
    ZVX_ASSERT(!error, logger.name, {}, m_ServerID);
}

Client::~Client() {
    cleanupClient();
}

void Client::cleanupClient() {
    // A snapshot carries the same ID and links as its original. Without this test its destruction
    // would take the original out of its channel and drop its connection.
    if (m_bIsCopy.is_set) return;

    // The map must not lose entries while the loop walks it, so it is cleared in one go
    // afterwards.
    for (const auto& [id, channel] : m_SubscribedChannels) channel->clientDeleteSubscription(m_ClientID);
    m_SubscribedChannels.clear();
    if (m_pChannel) {
        const auto error = m_pChannel->clientLeftChannel(m_ClientID);
        ZVX_ASSERT(!error, logger.name, {}, m_ServerID);
    }
    while (!m_clientMuteSet.empty()) setClientUnMute(m_clientMuteSet.begin()->first);
    // Walks a copy, because each setClientUnMute erases an entry from this client's own
    // m_clientMutedBySet.
    for (const auto& [id, muter] : std::map(m_clientMutedBySet)) muter->setClientUnMute(m_ClientID);
    ZVX_ASSERT(m_clientMutedBySet.empty(), logger.name, {}, m_ServerID);

    // The pointer is cleared before the call, so a second cleanup, such as the destructor's after
    // an explicit one, does not notify the owner again.
    if (auto* owner = std::exchange(m_pTransmissionReceiveBase, nullptr)) owner->onRemoveConnection_clid(m_ClientID);
}

Error Client::gotValidFlags(const Variables& changes) {
    if (changes.isVariableSet(CLIENT_NICKNAME)) {
        if (auto error = check_nickname(changes.getVariableAsString(CLIENT_NICKNAME))) return error;
    }
    const auto is_set = [&](std::size_t index) { return changes.isVariableSet(index); };
    // Being set is enough for refusal, even if the value equals the present one.
    return std::ranges::any_of(never_edited, is_set) ? Error::invalid_parameter : Error::ok;
}

void Client::removeUnwantedChars(Variables& changes) {
    clean_name(changes, CLIENT_NICKNAME);
    clean_line(changes, CLIENT_AWAY_MESSAGE);
    clean_line(changes, CLIENT_DESCRIPTION);
}

void Client::setChannelGetClientString() {
    ParameterBuilder builder;
    builder.setIdent("clid", m_ClientID);
    builder.insertPlainString(buildString(vf_public | vf_client_view, false));
    m_ChannelClientString = builder.getResult();
}

ChannelID Client::getClientChannelID() const {
    return m_pChannel ? m_pChannel->getChannelID() : 0;
}

std::vector<Channel*> Client::getSubscribedChannels() const {
    std::vector<Channel*> channels;
    channels.reserve(m_SubscribedChannels.size());
    for (const auto& [id, channel] : m_SubscribedChannels) channels.push_back(channel);
    return channels;
}

void Client::channelSubscribe(Channel* channel) {
    // An existing entry is kept as it is; a repeated subscription is only logged.
    if (m_SubscribedChannels.emplace(channel->getChannelID(), channel).second) return;
    logger.with_id(m_ServerID).error("channelSubscribe() Already subscribed to the channel");
}

void Client::channelUnsubscribe(ChannelID id) {
    if (m_SubscribedChannels.erase(id) != 0) return;
    logger.with_id(m_ServerID).error("channelUnsubscribe(", id, ") Could not find channel in subscription list");
}

// A repeated mute changes nothing, as emplace leaves existing entries alone.
void Client::setClientMute(Client* other) {
    m_clientMuteSet.emplace(other->m_ClientID, other);
    other->m_clientMutedBySet.emplace(m_ClientID, this);
}

void Client::setClientUnMute(ClientID id) {
    // Extracting the entry keeps the pointer to the other client at hand, which is needed to erase
    // the other half. An ID that was not muted is no error.
    const auto muted = m_clientMuteSet.extract(id);
    if (!muted) return;
    const bool was_mutual = muted.mapped()->m_clientMutedBySet.erase(m_ClientID) != 0;
    ZVX_ASSERT(was_mutual, logger.name, {}, m_ServerID);
}

void Client::getClientMuteList(std::vector<ClientID>& list) const {
    for (const auto& [id, muted] : m_clientMuteSet) list.push_back(id);
}

void Client::getClientMutedByList(std::vector<ClientID>& list) const {
    for (const auto& [id, muter] : m_clientMutedBySet) list.push_back(id);
}

void Client::set3dAttributes(const ZVX_VECTOR* position) {
    if (position) m_Position3D = *position;
}

} // namespace com::zentravox
