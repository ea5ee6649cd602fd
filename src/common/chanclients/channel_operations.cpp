// Creating, editing, moving and deleting channels.

#include <utility>

#include "common/chanclients/chan_clients.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr auto password_placeholder = "placeholder";

/// Lists a channel as changed, if there is one.
void note(ChannelChangeResult& result, const Channel* channel) {
    if (channel) result.changedChannels.push_back(channel->getChannelID());
}

/// Becoming semi-permanent below a temporary parent is allowed, although creating such a channel is not.
bool may_change_permanence(const Channel& channel, Permanence wanted) {
    const auto present = permanence_of(channel);
    if (wanted == present) return true;
    // Only direct subchannels are examined. A permanent channel above a semi-permanent one may
    // therefore become semi-permanent, but not temporary.
    if (wanted == Permanence::temporary) return !channel.hasSemiPermanentorPermanentSubchannel();
    // Rising from temporary needs no look at the subchannels; coming down from permanent does.
    if (wanted == Permanence::semi_permanent) return present < wanted || !channel.hasPermanentSubchannel();
    const Channel* parent = channel.getParentChannel();
    return !parent || permanence_of(*parent) == Permanence::permanent;
}

// Walks up from `channel` and counts `root` as lying within itself. Null, the top level, lies
// within nothing.
bool lies_within(const Channel* channel, const Channel& root) {
    while (channel && channel != &root) channel = channel->getParentChannel();
    return channel != nullptr;
}

/// `parent` is `level` as a channel, or null for the top level.
Error check_move(const Channel& channel, const ChannelContainer& level, const Channel* parent, ChannelID order) {
    if (level.existsSubchannelName(channel.name()) != 0) return Error::channel_name_is_already_in_use;
    if (auto error = parent ? parent->check_permanence_of_child(channel) : Error::ok) return error;
    if (!level.isValidOrder(order)) return Error::invalid_channel_order;
    // A channel placed below itself or one of its descendants would form a ring cut off from the
    // top level.
    return lies_within(parent, channel) ? Error::invalid_channel_id : Error::ok;
}

/// Brings the channel's place in the chain into line with its `channel_order`.
void reorder(Channel& channel, ChannelChangeResult& result) {
    ChannelContainer& level = *channel.getParentContainer();
    note(result, channel.getChannelBelow());
    level.removeChannelFromOrder(channel);
    level.insertChannelIntoOrder(channel.order(), channel);
    note(result, channel.getChannelBelow());
}

} // namespace

Error ChanClients::addChannel(ChannelID id, ChannelID parentID, const Variables& properties) {
    Error error;
    auto* level = getChannelContainer(parentID, error);
    // ID 0 is refused because it stands for the top level as a parent and for the first place as
    // an order.
    if (error || id == 0 || getChannel(id)) return Error::invalid_channel_id;

    auto channel = std::make_unique<Channel>(m_ServerID, id, *level, properties, m_clock);
    if (!m_options.keep_passwords) channel->setVariableAsString(CHANNEL_PASSWORD, password_placeholder);
    // On refusal the unique pointer destroys the channel, whose destructor finds that it was not
    // linked and leaves the level alone.
    if (auto refusal = level->addSubchannel(*channel)) return refusal;

    // Only ownership moves into the list; the object stays where it is, so the pointer the level
    // holds remains valid.
    m_ChannelList.emplace(id, std::move(channel));
    if (properties.getVariableAsBool(CHANNEL_FLAG_DEFAULT)) make_default(id);
    return Error::ok;
}

void ChanClients::make_default(ChannelID id) {
    // Without this return a channel that is already the default would have its own mark cleared
    // below. The new default's mark is not set here, so the caller must have set it.
    if (id == m_DefaultChannelID) return;
    if (Channel* former = getDefaultChannel()) {
        former->setVariableAsBool(CHANNEL_FLAG_DEFAULT, false);
        former->setChannelString();
    }
    m_DefaultChannelID = id;
}

ChannelChangeResult ChanClients::newChannel(ChannelID id, ChannelID parentID, const Variables& properties,
                                            std::uint64_t empty_since) {
    if (auto error = addChannel(id, parentID, properties)) return {error};
    Channel& channel = *getChannel(id);
    // The constructor has already started the timer at the present time, so 0 keeps that.
    // Ancestors' timers are not touched.
    if (empty_since != 0) channel.setDeleteTimeoutStart(empty_since, false);
    m_observer.on_channel_created(channel);

    ChannelChangeResult result;
    note(result, channel.getParentChannel());
    // The sibling below is listed because its `channel_order` now names the new channel. Creating
    // 7 above 4 inside 2 lists 2, 4, 7.
    note(result, channel.getChannelBelow());
    note(result, &channel);
    return result;
}

Error ChanClients::check_edit(const Channel& channel, const Variables& changes) const {
    // Copies just the properties, so the rules can be tested on the combined result while the
    // channel stays as it is.
    Variables merged = channel;
    merged.updateVariables(changes, vf_all);
    if (auto error = Channel::gotValidFlags(merged)) return error;

    const ChannelContainer& level = *channel.getParentContainer();
    if (changes.isVariableSet(CHANNEL_NAME) &&
        level.existsSubchannelName(changes.getVariableAsString(CHANNEL_NAME)) != 0) {
        return Error::channel_name_is_already_in_use;
    }
    if (!may_change_permanence(channel, permanence_of(merged))) {
        return Error::permanent_channel_can_not_be_child_of_non_permanent_channel;
    }
    // The default mark cannot be dropped, only taken by another channel.
    if (&channel == getDefaultChannel() && !merged.getVariableAsBool(CHANNEL_FLAG_DEFAULT))
        return Error::invalid_channel_flags;

    const ChannelID order = merged.getVariableAsUInt64(CHANNEL_ORDER);
    // The channel's own ID is valid on its level and has to be excluded separately, or it would be
    // placed below itself. An order that is not being changed is tested as well.
    return level.isValidOrder(order) && order != channel.getChannelID() ? Error::ok : Error::invalid_channel_order;
}

ChannelChangeResult ChanClients::editChannel(ChannelID id, const Variables& changes) {
    Channel* channel = getChannel(id);
    if (!channel) return {Error::invalid_channel_id};
    // Every refusal happens before the first write, so a failed edit leaves the channel untouched.
    if (auto error = check_edit(*channel, changes)) return {error};

    // These three must be read before updateVariables overwrites them: the level's name map is
    // still keyed by the old name, and the chain and the watch are adjusted only on a difference.
    const auto old_name = channel->name();
    const auto old_order = channel->order();
    const bool could_expire = channel->needsDeleteTimeout();
    channel->updateVariables(changes, vf_all);
    channel->setChannelString();

    ChannelChangeResult result;
    if (channel->getVariableAsBool(CHANNEL_FLAG_DEFAULT)) make_default(id);
    if (changes.isVariableSet(CHANNEL_NAME)) channel->getParentContainer()->renameSubchannel(old_name, channel->name());
    if (channel->order() != old_order) reorder(*channel, result);
    if (could_expire && !channel->needsDeleteTimeout()) removeChannelFromTimeoutWatch(channel, false, false);
    if (!could_expire && channel->needsDeleteTimeout()) addChannelToTimeoutWatch(channel, false, false);
    note(result, channel);
    return result;
}

ChannelChangeResult ChanClients::moveChannel(ChannelID id, ChannelID parentID, ChannelID order) {
    Channel* channel = getChannel(id);
    if (!channel) return {Error::invalid_channel_id};
    // A new place on the same level is a matter for editChannel; `adopt` would fail the assertion
    // that the parent changes.
    if (parentID == channel->getChannelParentID()) return {Error::already_member_of_channel};

    Error error;
    auto* level = getChannelContainer(parentID, error);
    Channel* new_parent = getChannel(parentID);
    if (!error) error = check_move(*channel, *level, new_parent, order);
    if (error) return {error};

    ChannelChangeResult result;
    // The old parent and the old sibling below have to be read before `adopt` replaces these
    // links.
    Channel* old_parent = channel->getParentChannel();
    note(result, channel->getChannelBelow());
    level->adopt(*channel, order);
    note(result, channel->getChannelBelow());
    note(result, channel);
    note(result, new_parent);
    note(result, old_parent);

    // Moving an empty subtree changes nobody's emptiness, so the watch is left alone. The old
    // parent needs a null test because adding asserts a channel, while removing accepts null.
    // Removal comes second and so has the last word on ancestors the two parents share.
    if (!channel->noClientsInTree()) {
        if (old_parent) addChannelToTimeoutWatch(old_parent, true, true);
        removeChannelFromTimeoutWatch(new_parent, true, true);
    }
    return result;
}

// The deleted channel is still owned by the local result and is destroyed on return; use
// delChannel2 to keep it.
ChannelChangeResult ChanClients::delChannel(ChannelID id) {
    auto result = delChannel2(id);
    return {result.error, std::move(result.changedChannels)};
}

ChannelDeleteResult ChanClients::delChannel2(ChannelID id) {
    Channel* channel = getChannel(id);
    if (!channel) return {{Error::invalid_channel_id}};
    // Nothing is deleted along with the channel, so a subtree has to be removed from the bottom
    // up, in the order getRecursiveDeleteList gives.
    if (channel->getClientCount() != 0 || channel->hasSubchannels()) return {{Error::channel_not_empty}};
    if (channel->getVariableAsBool(CHANNEL_FLAG_DEFAULT)) return {{Error::can_not_delete_default_channel}};

    ChannelDeleteResult result;
    // The neighbours are noted while the channel is still linked, because make_safe clears those
    // links.
    note(result, channel->getChannelBelow());
    note(result, channel->getParentChannel());
    note(result, channel);

    m_observer.on_channel_deleting(*channel);
    // Ownership passes to the result before make_safe runs, so `channel` stays valid although the
    // list no longer holds it.
    result.channel = std::move(m_ChannelList.extract(id).mapped());
    channel->make_safe();
    return result;
}

void ChanClients::addChannelToTimeoutWatch(Channel* channel, bool self, bool ancestors) {
    ZVX_ASSERT(channel, m_logger.name, {}, m_logger.id);
    m_timeout_watch.add(*channel, self, ancestors);
}

void ChanClients::removeChannelFromTimeoutWatch(Channel* channel, bool self, bool ancestors) {
    if (channel) m_timeout_watch.remove(*channel, self, ancestors);
}

} // namespace com::zentravox
