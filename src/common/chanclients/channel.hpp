#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <zentravox/properties.h>

#include "base/clock.hpp"
#include "common/chanclients/channel_container.hpp"
#include "common/chanclients/ids.hpp"
#include "common/errors/error.hpp"
#include "common/properties/variables.hpp"

namespace com::zentravox {

class Client;

/// How long a channel lasts, in ascending order. A channel cannot be placed below one that lasts less long.
enum class Permanence { temporary, semi_permanent, permanent };

Permanence permanence_of(const Variables& channel);

/// One channel: a record of the channel table, the level of its subchannels, and the clients that are in it or
/// subscribed to it.
///
/// `ChanClients` owns it, and only through that may its name, order, permanence and default mark change. After writing
/// another public property directly, call `setChannelString`. Times are milliseconds of the steady clock.
class Channel final : public Variables, public ChannelContainer {
public:
    /// The channel starts out empty since now, and is not yet linked into `parent`.
    Channel(std::uint64_t serverID, ChannelID id, ChannelContainer& parent, const Variables& properties,
            const Clock& clock = Clock::steady());

    /// Makes a snapshot. It takes part in no tree, and its links hold only until the tree changes.
    Channel(const Channel&) = default;
    ~Channel() override;

    /// Unsubscribes everybody and leaves the parent. There must be no clients. May be called again.
    void make_safe();

    /// A random UUID, as 36 characters.
    static std::string newUniqueIdentifier();

    /// @name Rules for properties
    /// @{
    /// Checks the encoding and length of the texts, the combination of flags and the codec.
    static Error gotValidFlags(const Variables& properties);

    /// Cleans the name, topic and description of control characters, where they are set.
    static void removeUnwantedChars(Variables& changes);

    /// Whether the channel needs no password, or `password` is its stored form.
    bool isValidPassword(std::string_view password) const;

    /// Always false: security hashes are not checked here.
    bool isValidSecurityHash(const Client&) const { return false; }
    /// @}

    /// @name Place in the tree
    /// @{
    std::uint64_t server_id() const { return m_ServerID; }
    ChannelID getChannelID() const { return m_ChannelID; }
    void setChannelID(ChannelID id);
    std::string name() const { return getVariableAsString(CHANNEL_NAME); }
    ChannelID order() const { return getVariableAsUInt64(CHANNEL_ORDER); }

    /// Null and 0 on the top level.
    Channel* getParentChannel() const;
    ChannelID getChannelParentID() const;
    void setParentContainer(ChannelContainer* container);

    Channel* getChannelAbove() const { return m_pChannelAbove; }
    Channel* getChannelBelow() const { return m_pChannelBelow; }

    /// The number of ancestors.
    std::size_t getChannelDepth() const;

    /// The number of levels below the channel.
    std::size_t getChannelFamilyHeight() const;

    /// Refuses a child that would outlast this channel.
    Error check_permanence_of_child(const Variables& child) const;
    Error addSubchannel(Channel& channel) override;

    /// Nothing is stored, so there is nothing to flush.
    Error dbFlush() { return Error::ok; }
    /// @}

    /// @name Clients and subscribers
    /// Lists are in ascending order. Entering subscribes; leaving keeps the subscription.
    /// @{
    Error clientEnterChannel(Client* client);
    Error clientLeftChannel(ClientID id);
    Error clientSubscribe(Client* client);
    Error clientUnSubscribe(ClientID id);

    /// Unsubscribes without telling the client, which is going away.
    Error clientDeleteSubscription(ClientID id);
    bool clientIsSubscribed(ClientID id) const { return m_ChannelSubscriberList.contains(id); }

    const std::map<ClientID, Client*>& clients() const { return m_ChannelClientList; }
    const std::map<ClientID, Client*>& subscribers() const { return m_ChannelSubscriberList; }
    std::size_t getClientCount() const { return m_ChannelClientList.size(); }
    void getChannelClientList(FastCountList<ClientID>& list) const;
    void getClientSubscriberList(FastCountList<ClientID>& list) const;
    std::vector<ClientID> get_channel_client_list() const;
    std::vector<ClientID> get_channel_client_list(const std::function<bool(const Client*)>& filter) const;
    /// @}

    /// @name Clients in the subtree
    /// The family is the channel and the subtrees of those direct subchannels that inherit its family limit.
    /// @{
    std::size_t getClientCountInTree() const;
    std::size_t getClientCountInFamilyTree() const;
    bool isClientInTree(ClientID id) const;
    bool isClientInFamilyTree(ClientID id) const;

    /// Whether the subtree is empty, not counting that of the direct subchannel `skip`.
    bool noClientsInTree(const Channel* skip = nullptr) const;
    /// @}

    /// @name The delete timer
    /// It runs while the subtree is empty.
    /// @{
    /// Whether this is a temporary channel with a delete delay.
    bool needsDeleteTimeout() const;
    void startDeleteTimeout(std::uint64_t time) { m_EmptySince = time; }
    void cancelDeleteTimeout() { m_EmptySince = 0; }

    /// Whether the timer runs and the delete delay is over.
    bool checkDeleteTimeout(std::uint64_t now) const;

    /// The whole seconds for which the timer has run; false when it does not.
    bool getEmptySinceParam(std::uint64_t now, int& seconds) const;

    /// Sets the start unless there are clients in the channel; with `propagate` also that of the ancestors, as far up
    /// as their timers run.
    void setDeleteTimeoutStart(std::uint64_t time, bool propagate);
    /// @}

    /// @name Texts
    /// @{
    /// Rebuilds the parameters that announce the channel: `cid`, `cpid` and the public properties.
    void setChannelString();
    const std::string& getChannelString() const { return m_ChannelString; }

    /// The announcements of its clients, one parameter set each.
    std::string getChannelClientsString() const;

    /// The escaped names of the ancestors from the top, each followed by a slash.
    std::string getChannelPath() const;

    /// A drawing of the subtree, for debugging.
    std::string getVisualRepresentationOfTree(std::size_t indent) const;
    /// @}

private:
    friend class ChannelContainer;

    void insertChannelIntoOrder(Channel* above, Channel* below);
    void deleteChannelFromOrder();
    void set_channel_above(Channel* above);

    std::uint64_t m_ServerID;
    ChannelID m_ChannelID;
    std::string m_ChannelString;
    Channel* m_pChannelAbove = nullptr;
    Channel* m_pChannelBelow = nullptr;
    std::map<ClientID, Client*> m_ChannelClientList;
    std::map<ClientID, Client*> m_ChannelSubscriberList;
    std::uint64_t m_EmptySince; ///< 0 while the timer does not run.
};

} // namespace com::zentravox
