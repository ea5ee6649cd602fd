// Who is in a channel, in its subtree, or subscribed to it.

#include <algorithm>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/client.hpp"
#include "common/chanclients/subtree.hpp"

namespace com::zentravox {
namespace {

void append_ids(const std::map<ClientID, Client*>& clients, std::vector<ClientID>& list) {
    for (const auto& [id, client] : clients) list.push_back(id);
}

template <typename Predicate>
bool any_in_tree(const Channel& root, Predicate predicate) {
    // Subtree leaves out its root, so the root is tested separately, and first, which saves the
    // walk when it already matches.
    return predicate(root) || std::ranges::any_of(Subtree(root), predicate);
}

bool inherits_family_limit(const Channel& channel) {
    return channel.getVariableAsBool(CHANNEL_FLAG_MAXFAMILYCLIENTS_INHERITED);
}

} // namespace

Error Channel::clientEnterChannel(Client* client) {
    // A client that is already here is refused before anything changes.
    if (!m_ChannelClientList.emplace(client->getClientID(), client).second) return Error::invalid_client_id;
    client->setClientChannel(this);
    if (!clientIsSubscribed(client->getClientID())) clientSubscribe(client);
    // Must follow setClientChannel, so that the client's text is built when its new channel is
    // known.
    client->setChannelGetClientString();
    setChannelString();
    return Error::ok;
}

Error Channel::clientLeftChannel(ClientID id) {
    // Extracting takes the client out of the map but keeps its pointer at hand for the call below.
    // The subscriber map is left alone.
    const auto entry = m_ChannelClientList.extract(id);
    if (!entry) return Error::invalid_client_id;
    entry.mapped()->setClientChannel(nullptr);
    setChannelString();
    return Error::ok;
}

Error Channel::clientSubscribe(Client* client) {
    // A subscription is recorded on both sides, here and in the client. A repeated one stops here,
    // so the client is not told twice.
    if (!m_ChannelSubscriberList.emplace(client->getClientID(), client).second) return Error::already_subscribed;
    client->channelSubscribe(this);
    return Error::ok;
}

Error Channel::clientUnSubscribe(ClientID id) {
    const auto entry = m_ChannelSubscriberList.extract(id);
    if (!entry) return Error::invalid_client_id;
    // The entry is already gone from the map at this point, so clientIsSubscribed answers false
    // during this call.
    entry.mapped()->channelUnsubscribe(m_ChannelID);
    return Error::ok;
}

Error Channel::clientDeleteSubscription(ClientID id) {
    return m_ChannelSubscriberList.erase(id) != 0 ? Error::ok : Error::invalid_client_id;
}

void Channel::getChannelClientList(FastCountList<ClientID>& list) const {
    append_ids(m_ChannelClientList, list);
}

void Channel::getClientSubscriberList(FastCountList<ClientID>& list) const {
    append_ids(m_ChannelSubscriberList, list);
}

std::vector<ClientID> Channel::get_channel_client_list() const {
    return get_channel_client_list([](const Client*) { return true; });
}

std::vector<ClientID> Channel::get_channel_client_list(const std::function<bool(const Client*)>& filter) const {
    std::vector<ClientID> ids;
    ids.reserve(m_ChannelClientList.size());
    for (const auto& [id, client] : m_ChannelClientList) {
        // An empty std::function would throw here as soon as the channel has a client.
        if (filter(client)) ids.push_back(id);
    }
    return ids;
}

std::size_t Channel::getClientCountInTree() const {
    auto count = getClientCount();
    for (const Channel& channel : Subtree(*this)) count += channel.getClientCount();
    return count;
}

std::size_t Channel::getClientCountInFamilyTree() const {
    auto count = getClientCount();
    for (const auto& [id, child] : subchannels()) {
        // The flag is read on direct subchannels only; below one that inherits, everybody counts.
        // With 2 clients here, 4 in the subtree of an inheriting child and 3 in that of another,
        // the family has 6 and the tree 9. isClientInFamilyTree follows the same rule and must
        // change along with this.
        if (inherits_family_limit(*child)) count += child->getClientCountInTree();
    }
    return count;
}

bool Channel::isClientInTree(ClientID id) const {
    return any_in_tree(*this, [&](const Channel& channel) { return channel.clients().contains(id); });
}

bool Channel::isClientInFamilyTree(ClientID id) const {
    return m_ChannelClientList.contains(id) || std::ranges::any_of(subchannels(), [&](const auto& entry) {
               return inherits_family_limit(*entry.second) && entry.second->isClientInTree(id);
           });
}

bool Channel::noClientsInTree(const Channel* skip) const {
    const auto is_occupied = [](const Channel& channel) { return !channel.clients().empty(); };
    // Clients in this channel itself count whatever `skip` is. Null matches no subchannel, so by
    // default none is left out, and a channel deeper in the tree has no effect as `skip`.
    return !is_occupied(*this) && std::ranges::none_of(subchannels(), [&](const auto& entry) {
        return entry.second != skip && any_in_tree(*entry.second, is_occupied);
    });
}

} // namespace com::zentravox
