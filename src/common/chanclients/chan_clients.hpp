#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "common/chanclients/channel.hpp"
#include "common/chanclients/channel_container.hpp"
#include "common/chanclients/client.hpp"
#include "common/chanclients/client_registry.hpp"
#include "common/chanclients/ids.hpp"
#include "common/chanclients/timeout_watch.hpp"
#include "common/chanclients/tree_observer.hpp"
#include "common/errors/error.hpp"
#include "common/properties/variables.hpp"
#include "log/log.hpp"

namespace com::zentravox {

struct ChannelChangeResult {
    Error error;

    /// The channels to announce again, in the order given with each operation. Empty after an error.
    std::vector<ChannelID> changedChannels{};
};

struct ChannelDeleteResult : ChannelChangeResult {
    std::unique_ptr<Channel> channel{}; ///< Detached from the tree. Null after an error.
};

/// The channels and clients of one server: a client's mirror of them, or the core of the server's own tree.
///
/// It owns them all and is itself the top level. An operation checks everything before it changes anything, so a
/// refusal leaves the tree as it was. Its owner does the locking. Times are milliseconds of the steady clock.
class ChanClients : public ChannelContainer {
public:
    /// An empty mirror. It keeps no channel passwords, and takes its client IDs from the server.
    explicit ChanClients(std::uint64_t serverID, const Clock& clock = Clock::steady());
    ChanClients(const ChanClients&) = delete;
    ~ChanClients() override;

    /// @name Changing channels
    /// A channel that becomes the default takes the mark from the former one, which is not listed as changed.
    /// @{

    /// Places a channel below the sibling that its `channel_order` names. A non-zero `empty_since` back-dates its
    /// delete timer. Lists the parent, the channel below, and the new channel.
    ChannelChangeResult newChannel(ChannelID id, ChannelID parentID, const Variables& properties,
                                   std::uint64_t empty_since = 0);

    /// Applies what is set in `changes`; a name that is set must be a new one. Lists, for a new order, the channels
    /// below before and after, and then the channel.
    ChannelChangeResult editChannel(ChannelID id, const Variables& changes);

    /// Moves a channel with its subtree to another parent. Lists the channels below before and after, the channel, the
    /// new parent and the old one.
    ChannelChangeResult moveChannel(ChannelID id, ChannelID parentID, ChannelID order);

    /// Deletes a channel without clients and subchannels. Lists the channel below, the parent and the channel.
    ChannelChangeResult delChannel(ChannelID id);

    /// The same, handing the channel to the caller.
    ChannelDeleteResult delChannel2(ChannelID id);

    /// See `Timeout_Watch`. The operations of this class call these themselves.
    void addChannelToTimeoutWatch(Channel* channel, bool self, bool ancestors);
    void removeChannelFromTimeoutWatch(Channel* channel, bool self, bool ancestors);
    /// @}

    /// @name Finding channels
    /// What is not there is null, 0 or empty. Lists are appended to.
    /// @{
    Channel* getChannel(ChannelID id) const;
    Channel* getChannel(std::string_view unique_identifier) const;
    Channel* getDefaultChannel() const { return getChannel(m_DefaultChannelID); }

    /// The inside of a channel, or the top level for 0.
    ChannelContainer* getChannelContainer(ChannelID id, Error& error);

    /// Reads "/12" as an ID, and anything else as escaped names from the top level down, joined by slashes.
    ChannelID getChannelIDFromPath(std::string path) const;

    std::size_t getChannelCount() const { return m_ChannelList.size(); }
    void getUnsortedChannelList(std::vector<ChannelID>& list) const;
    std::vector<Channel*> getUnsortedChannelPtrList() const;
    void getSortedChannelList(std::vector<ChannelID>& list) const { getSortedSubchannelList(list); }

    /// Fills an empty list with the channel and then its ancestors.
    void getChannelPathList(ChannelID id, std::vector<ChannelID>& list) const;

    /// The channel's announcement. With a non-zero `now`, that of an empty channel ends in the seconds since (`es`).
    std::string getChannelString(ChannelID id, std::uint64_t now = 0) const;
    std::string getChannelClientsString(ChannelID id) const;
    std::string getVisualRepresentationOfTree() const;
    /// @}

    /// @name Changing clients
    /// @{

    /// Adds a client to a channel and gives its ID, 0 after an error. Without an ID, or with 0, the server chooses one
    /// and a mirror refuses. The nickname must be free; whether it is valid is the caller's concern.
    std::pair<ClientID, Error> newClient(std::optional<ClientID> id, ChannelID channelID, const Variables& properties);
    ClientID newClient(ClientID id, ChannelID channelID, const Variables& properties, Error& error);
    ClientID newClient(ChannelID channelID, const Variables& properties, Error& error);
    ClientID getNewClientID() { return m_clients.getNewClientID(); }

    /// Applies what is set in `changes`; a nickname that is set must be a new one.
    Error editClient(ClientID id, const Variables& changes);

    /// Whether the move is possible and, unless they are ignored, within the channel's and its family's limits.
    Error moveClientCheck(ClientID id, ChannelID channelID, bool ignore_limits) const;

    /// Moves without regard to limits. The client stays subscribed to the channel it leaves.
    Error moveClient(ClientID id, ChannelID channelID);

    /// Failures are only logged. The server keeps the ID out of use for a while.
    void delClient(ClientID id) { remove_client(id, m_options.keep_dead_ids); }

    /// The same for a login that is refused after all. Nobody has heard of its ID, so that is free again at once.
    void discard_client(ClientID id) { remove_client(id, false); }

    Error updateClientIdleTime(ClientID id);

    /// Targets that are no clients are appended to `not_found`.
    Error muteClient(ClientID id, std::span<const ClientID> targets, std::vector<ClientID>& not_found);
    Error unmuteClient(ClientID id, std::span<const ClientID> targets);
    /// @}

    /// @name Finding clients
    /// @{
    Client* getClient(ClientID id) const { return m_clients.find(id); }
    bool existsClientNickName(std::string_view nickname) const { return m_clients.has_nickname(nickname); }
    std::size_t getClientCount() const { return m_clients.live_count(); }
    std::size_t getClientCountWithoutServerQueries() const;

    /// Appends all clients, in no particular order.
    void getClientList(FastCountList<ClientID>& list) const;
    void getClientDBIDSet(std::set<ClientDBID>& ids) const;
    /// @}

protected:
    /// Where the server's tree differs from a mirror.
    struct Options {
        std::uint64_t log_id = 0;
        bool keep_passwords = false;
        bool assign_client_ids = false;
        bool keep_dead_ids = false;
    };

    ChanClients(std::uint64_t serverID, const Options& options, Tree_Observer& observer, const Clock& clock);

    /// The core of `newChannel`: checks and inserts, without telling the observer.
    Error addChannel(ChannelID id, ChannelID parentID, const Variables& properties);

    const Log_Channel& logger() const { return m_logger; }

private:
    void make_default(ChannelID id);
    Error check_edit(const Channel& channel, const Variables& changes) const;
    std::pair<ClientID, Error> choose_client_id(ClientID wanted);
    Error rename_client(Client& client, const std::string& nickname);
    void remove_client(ClientID id, bool keep_id_dead);

    std::uint64_t m_ServerID;
    Options m_options;
    Log_Channel m_logger;
    Tree_Observer& m_observer;
    const Clock& m_clock;
    Timeout_Watch m_timeout_watch;
    ChannelID m_DefaultChannelID = 0;
    std::unordered_map<ChannelID, std::unique_ptr<Channel>> m_ChannelList;
    Client_Registry m_clients;
};

} // namespace com::zentravox
