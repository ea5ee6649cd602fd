#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/chanclients/ids.hpp"
#include "common/errors/error.hpp"

namespace com::zentravox {

class Channel;

/// One level of the channel tree: the top level, or the inside of a channel. It owns none of its channels.
///
/// Names are unique on a level, byte for byte. The channels form a chain in display order, and each one's
/// `channel_order` is kept equal to the ID of the sibling above it, 0 for the first.
class ChannelContainer {
public:
    ChannelContainer& operator=(const ChannelContainer&) = delete;
    virtual ~ChannelContainer();

    /// Checks the channel's properties, order and name, and links it in. Its parent pointer is left alone.
    virtual Error addSubchannel(Channel& channel);
    Error delSubchannel(ChannelID id);

    /// The new name must be free.
    void renameSubchannel(std::string_view old_name, std::string_view new_name);

    /// Links the channel in below the sibling `order`, which its own `channel_order` must already name.
    void insertChannelIntoOrder(ChannelID order, Channel& channel);
    void removeChannelFromOrder(Channel& channel);

    /// The ID of the direct subchannel with this name, or 0.
    ChannelID existsSubchannelName(std::string_view name) const;

    /// Whether `order` is 0 or a direct subchannel.
    bool isValidOrder(ChannelID order) const { return order == 0 || m_SubchannelList.contains(order); }

    bool hasSubchannels() const { return !m_SubchannelList.empty(); }
    bool hasPermanentSubchannel() const;
    bool hasSemiPermanentorPermanentSubchannel() const;

    /// The first and the last direct subchannel in display order; null and 0 on an empty level.
    Channel* first_subchannel() const { return m_pFirstSubchannel; }
    ChannelID getLastChannelID() const;

    /// The direct subchannels, by ascending ID.
    const std::map<ChannelID, Channel*>& subchannels() const { return m_SubchannelList; }
    std::vector<ChannelID> get_subchannel_list() const;

    /// Appends the whole subtree in display order: a channel, all below it, then its next sibling.
    void getSortedSubchannelList(std::vector<ChannelID>& list) const;

    /// Appends the whole subtree with every channel after its descendants, and siblings by ascending ID.
    void getRecursiveDeleteList(std::vector<ChannelID>& list) const;

    ChannelContainer* getParentContainer() const { return m_pParentContainer; }

    /// False for the top level.
    bool isChannel() const { return m_pParentContainer != nullptr; }

    /// Takes a subchannel over from its present level, below the sibling `order`. The caller has made all checks.
    void adopt(Channel& channel, ChannelID order);

protected:
    explicit ChannelContainer(ChannelContainer* parent) : m_pParentContainer(parent) {}

    /// Makes a snapshot, which takes part in no tree.
    ChannelContainer(const ChannelContainer& original);

    bool is_copy() const { return m_bIsCopy; }
    void setParentContainer(ChannelContainer* newParent);

private:
    void link(Channel& channel);

    bool m_bIsCopy = false;
    Channel* m_pFirstSubchannel = nullptr;
    Channel* m_pLastSubchannel = nullptr;
    std::map<ChannelID, Channel*> m_SubchannelList;
    std::vector<ChannelID> m_SubchannelIDs; ///< The keys of m_SubchannelList, for a copy of them that costs little.
    std::map<std::string, ChannelID, std::less<>> m_SubchannelNameList;
    ChannelContainer* m_pParentContainer;
};

} // namespace com::zentravox
