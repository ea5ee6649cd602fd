/*
 * Keeps one level of the channel tree in parallel structures: a map from ID to channel, a sorted
 * vector of the same IDs, a map from name to ID, and a display chain threaded through the channels
 * themselves. Linking and deleting update all of them together, while a rename or a change of
 * order touches just the name map or the chain. Checks come before linking, so a refused channel
 * leaves the level unchanged. Walks over the whole subtree use either the chain, through Subtree,
 * or the ID maps with a stack.
 */
#include "common/chanclients/channel_container.hpp"

#include <algorithm>

#include "common/chanclients/channel.hpp"
#include "common/chanclients/subtree.hpp"
#include "log/log.hpp"

namespace com::zentravox {

constexpr auto log_channel = "ChanContain";

// The maps are copied but the channels they point to are shared. The copy mark lets the destructor
// accept a list that is not empty and keeps Channel::make_safe from acting on the shared links.
ChannelContainer::ChannelContainer(const ChannelContainer& original)
    : m_bIsCopy(true),
      m_pFirstSubchannel(original.m_pFirstSubchannel),
      m_pLastSubchannel(original.m_pLastSubchannel),
      m_SubchannelList(original.m_SubchannelList),
      m_SubchannelIDs(original.m_SubchannelIDs),
      m_SubchannelNameList(original.m_SubchannelNameList),
      m_pParentContainer(original.m_pParentContainer) {}

ChannelContainer::~ChannelContainer() {
    if (!m_bIsCopy) ZVX_ASSERT(m_SubchannelList.empty(), log_channel);
}

Error ChannelContainer::addSubchannel(Channel& channel) {
    if (auto error = Channel::gotValidFlags(channel)) return error;
    if (!isValidOrder(channel.order())) return Error::invalid_channel_order;
    if (existsSubchannelName(channel.name()) != 0) return Error::channel_name_is_already_in_use;
    // Whether the ID is free is not checked here, so the caller must see to it, as
    // ChanClients::addChannel does; a duplicate would enter the chain but not the ID map.
    link(channel);
    return Error::ok;
}

void ChannelContainer::adopt(Channel& channel, ChannelID order) {
    // The steps depend on this order: the old level is found through the parent pointer, `link`
    // reads the new `channel_order`, and setting the parent last rebuilds the announcement with
    // both new values. Descendants come along untouched, as they hang from the channel itself.
    channel.getParentContainer()->delSubchannel(channel.getChannelID());
    channel.setVariableAsUInt64(CHANNEL_ORDER, order);
    link(channel);
    channel.setParentContainer(this);
}

void ChannelContainer::link(Channel& channel) {
    insertChannelIntoOrder(channel.order(), channel);
    m_SubchannelList.emplace(channel.getChannelID(), &channel);
    m_SubchannelIDs.insert(std::ranges::upper_bound(m_SubchannelIDs, channel.getChannelID()), channel.getChannelID());
    m_SubchannelNameList.emplace(channel.name(), channel.getChannelID());
}

Error ChannelContainer::delSubchannel(ChannelID id) {
    const auto entry = m_SubchannelList.find(id);
    if (entry == m_SubchannelList.end()) return Error::invalid_channel_id;
    // The entry is found by the channel's present name, so the map must have followed every
    // rename.
    const auto name = m_SubchannelNameList.find(entry->second->name());
    ZVX_ASSERT(name != m_SubchannelNameList.end(), log_channel);

    removeChannelFromOrder(*entry->second);
    m_SubchannelNameList.erase(name);
    m_SubchannelList.erase(entry);
    m_SubchannelIDs.erase(std::ranges::lower_bound(m_SubchannelIDs, id));
    return Error::ok;
}

void ChannelContainer::renameSubchannel(std::string_view old_name, std::string_view new_name) {
    const auto iter = m_SubchannelNameList.find(old_name);
    ZVX_ASSERT(iter != m_SubchannelNameList.end(), log_channel);
    auto entry = m_SubchannelNameList.extract(iter);
    entry.key() = new_name;
    // Were the new name taken, this insert would do nothing and the channel would lose its name
    // entry.
    m_SubchannelNameList.insert(std::move(entry));
}

void ChannelContainer::insertChannelIntoOrder(ChannelID order, Channel& channel) {
    if (const auto above = m_SubchannelList.find(order); above != m_SubchannelList.end()) {
        channel.insertChannelIntoOrder(above->second, above->second->getChannelBelow());
    } else {
        // Order 0 leads here, and so would an unknown ID; callers rule that out with isValidOrder.
        channel.insertChannelIntoOrder(nullptr, m_pFirstSubchannel);
        m_pFirstSubchannel = &channel;
    }
    if (!channel.getChannelBelow()) m_pLastSubchannel = &channel;
}

void ChannelContainer::removeChannelFromOrder(Channel& channel) {
    channel.deleteChannelFromOrder();
    // Removing the only channel sets both ends to null, since it has no neighbours.
    if (m_pFirstSubchannel == &channel) m_pFirstSubchannel = channel.getChannelBelow();
    if (m_pLastSubchannel == &channel) m_pLastSubchannel = channel.getChannelAbove();
}

ChannelID ChannelContainer::existsSubchannelName(std::string_view name) const {
    const auto entry = m_SubchannelNameList.find(name);
    return entry != m_SubchannelNameList.end() ? entry->second : 0;
}

bool ChannelContainer::hasPermanentSubchannel() const {
    return std::ranges::any_of(m_SubchannelList,
                               [](const auto& entry) { return permanence_of(*entry.second) == Permanence::permanent; });
}

bool ChannelContainer::hasSemiPermanentorPermanentSubchannel() const {
    return std::ranges::any_of(m_SubchannelList,
                               [](const auto& entry) { return permanence_of(*entry.second) != Permanence::temporary; });
}

ChannelID ChannelContainer::getLastChannelID() const {
    return m_pLastSubchannel ? m_pLastSubchannel->getChannelID() : 0;
}

std::vector<ChannelID> ChannelContainer::get_subchannel_list() const {
    return m_SubchannelIDs;
}

void ChannelContainer::getSortedSubchannelList(std::vector<ChannelID>& list) const {
    for (const Channel& channel : Subtree(*this)) list.push_back(channel.getChannelID());
}

void ChannelContainer::getRecursiveDeleteList(std::vector<ChannelID>& list) const {
    // The wanted order is the reverse of "parents first, siblings by descending ID", which a stack yields.
    std::vector<ChannelID> parents_first;
    std::vector<const Channel*> pending;
    const auto push_subchannels = [&](const ChannelContainer& level) {
        for (const auto& [id, channel] : level.m_SubchannelList) pending.push_back(channel);
    };
    push_subchannels(*this);
    // With 1 and 2 on this level and 3 and 4 below 1, channels are popped as 2, 1, 4, 3, so the
    // result is 3, 4, 1, 2. Deleting in that order never meets a channel that still has
    // subchannels.
    while (!pending.empty()) {
        const Channel& channel = *pending.back();
        pending.pop_back();
        parents_first.push_back(channel.getChannelID());
        push_subchannels(channel);
    }
    list.insert(list.end(), parents_first.rbegin(), parents_first.rend());
}

void ChannelContainer::setParentContainer(ChannelContainer* newParent) {
    ZVX_ASSERT(newParent != m_pParentContainer, log_channel);
    m_pParentContainer = newParent;
}

} // namespace com::zentravox
