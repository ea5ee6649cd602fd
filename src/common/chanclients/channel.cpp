// A channel's life, its place in the tree and its delete timer.

#include "common/chanclients/channel.hpp"

#include <algorithm>
#include <chrono>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "common/chanclients/client.hpp"
#include "common/chanclients/subtree.hpp"
#include "common/time/custom_timing.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

/// A mirror back-dates a start by what its server says, possibly to before the clock's zero, so the difference wraps.
std::chrono::milliseconds elapsed(std::uint64_t start, std::uint64_t now) {
    // The unsigned difference wraps and the signed cast recovers it: a start 1000 before zero,
    // stored as 2^64 - 1000, with now at 4000 gives 5000 ms. A start later than now gives a
    // negative time.
    return std::chrono::milliseconds(static_cast<std::int64_t>(now - start));
}

} // namespace

Channel::Channel(std::uint64_t serverID, ChannelID id, ChannelContainer& parent, const Variables& properties,
                 const Clock& clock)
    : Variables(properties),
      ChannelContainer(&parent),
      m_ServerID(serverID),
      m_ChannelID(id),
      m_EmptySince(steady_milliseconds(clock)) {
    setChannelString();
}

Channel::~Channel() {
    make_safe();
}

void Channel::make_safe() {
    // A copy carries the original's subscriber map, so without this return its destruction would
    // unsubscribe the original's clients.
    if (is_copy()) return;
    ZVX_ASSERT(m_ChannelClientList.empty(), "Channel", {}, m_ServerID);

    for (const auto& [id, subscriber] : m_ChannelSubscriberList) subscriber->channelUnsubscribe(m_ChannelID);
    m_ChannelSubscriberList.clear();

    if (auto* parent = getParentContainer()) {
        // A channel that was refused may share its ID with one that was not.
        const auto entry = parent->subchannels().find(m_ChannelID);
        if (entry != parent->subchannels().end() && entry->second == this) parent->delSubchannel(m_ChannelID);
        // With the parent cleared and the subscriber map empty, a second call, such as the
        // destructor's, finds nothing left to undo. Naming the base version skips rebuilding the
        // announcement.
        ChannelContainer::setParentContainer(nullptr);
    }
    m_pChannelAbove = nullptr;
    m_pChannelBelow = nullptr;
}

std::string Channel::newUniqueIdentifier() {
    return to_string(boost::uuids::random_generator()());
}

void Channel::setChannelID(ChannelID id) {
    m_ChannelID = id;
    setChannelString();
}

Channel* Channel::getParentChannel() const {
    auto* parent = getParentContainer();
    // A container with a parent of its own is the inside of a Channel, which makes the cast valid;
    // the top level has none and yields null.
    return parent && parent->isChannel() ? static_cast<Channel*>(parent) : nullptr;
}

ChannelID Channel::getChannelParentID() const {
    const auto* parent = getParentChannel();
    return parent ? parent->m_ChannelID : 0;
}

void Channel::setParentContainer(ChannelContainer* container) {
    ChannelContainer::setParentContainer(container);
    setChannelString();
}

std::size_t Channel::getChannelDepth() const {
    std::size_t depth = 0;
    for (auto* ancestor = getParentChannel(); ancestor; ancestor = ancestor->getParentChannel()) ++depth;
    return depth;
}

std::size_t Channel::getChannelFamilyHeight() const {
    std::size_t height = 0;
    const Subtree subtree(*this);
    for (auto walk = subtree.begin(); walk != subtree.end(); ++walk) height = std::max(height, walk.depth());
    return height;
}

Error Channel::addSubchannel(Channel& channel) {
    if (auto error = check_permanence_of_child(channel)) return error;
    return ChannelContainer::addSubchannel(channel);
}

// Only the channel below gets a new `channel_order`; this channel's own must already name `above`.
// Putting 7 between 3 and 5 changes the order of 5 from 3 to 7.
void Channel::insertChannelIntoOrder(Channel* above, Channel* below) {
    m_pChannelAbove = above;
    m_pChannelBelow = below;
    if (above) above->m_pChannelBelow = this;
    if (below) below->set_channel_above(this);
}

// Joins the two neighbours but keeps this channel's own links, because
// ChannelContainer::removeChannelFromOrder reads them afterwards to correct its first and last
// pointers.
void Channel::deleteChannelFromOrder() {
    if (m_pChannelAbove) m_pChannelAbove->m_pChannelBelow = m_pChannelBelow;
    if (m_pChannelBelow) m_pChannelBelow->set_channel_above(m_pChannelAbove);
}

void Channel::set_channel_above(Channel* above) {
    m_pChannelAbove = above;
    setVariableAsUInt64(CHANNEL_ORDER, above ? above->m_ChannelID : 0);
    setChannelString();
}

bool Channel::needsDeleteTimeout() const {
    return permanence_of(*this) == Permanence::temporary && !getVariableAsBool(CHANNEL_FLAG_DEFAULT) &&
           getVariableAsInt(CHANNEL_DELETE_DELAY) > 0;
}

bool Channel::checkDeleteTimeout(std::uint64_t now) const {
    const std::chrono::seconds delay(getVariableAsInt(CHANNEL_DELETE_DELAY));
    // The limit is inclusive: with a delay of 60 and a start at 10000, 69999 is too early and
    // 70000 is due. Permanence and the default mark are not looked at here; needsDeleteTimeout
    // covers those.
    return m_EmptySince != 0 && elapsed(m_EmptySince, now) >= delay;
}

bool Channel::getEmptySinceParam(std::uint64_t now, int& seconds) const {
    if (m_EmptySince == 0) return false;
    // Part seconds are cut off, so 59999 ms are reported as 59.
    seconds = static_cast<int>(duration_cast<std::chrono::seconds>(elapsed(m_EmptySince, now)).count());
    return true;
}

void Channel::setDeleteTimeoutStart(std::uint64_t time, bool propagate) {
    if (!m_ChannelClientList.empty()) return;
    m_EmptySince = time;
    if (!propagate) return;
    // The walk ends at the first ancestor whose timer is stopped, even if one further up is
    // running.
    for (auto* ancestor = getParentChannel(); ancestor && ancestor->m_EmptySince != 0;
         ancestor = ancestor->getParentChannel()) {
        ancestor->m_EmptySince = time;
    }
}

} // namespace com::zentravox
