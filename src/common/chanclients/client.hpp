#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <zentravox/properties.h>
#include <zentravox/types.h>

#include "base/clock.hpp"
#include "common/chanclients/ids.hpp"
#include "common/errors/error.hpp"
#include "common/properties/variables.hpp"
#include "common/time/custom_timing.hpp"

namespace com::zentravox {

class Channel;
class TransmissionReceiveBase;

/// One client as the tree knows it: a record of the client table, its channel, its subscriptions and who mutes whom.
///
/// `ChanClients` owns it, and only through that may its nickname change. After writing another announced property
/// directly, call `setChannelGetClientString`.
class Client final : public Variables {
public:
    static constexpr std::uint8_t unknown_latency_deviation = 255;

    /// Enters `channel`, if one is given.
    Client(std::uint64_t serverID, ClientID id, Channel* channel, const Variables& properties,
           const Clock& clock = Clock::steady());

    /// Makes a snapshot. It takes part in no tree, and its links hold only until the tree changes.
    Client(const Client&) = default;
    Client& operator=(const Client&) = delete;
    ~Client() override;

    /// Leaves its channel, ends its subscriptions and mute relations, and has its connection dropped.
    void cleanupClient();

    /// Checks the nickname of an edit, and that it touches nothing that is never edited.
    static Error gotValidFlags(const Variables& changes);

    /// Cleans the nickname, away message and description of control characters, where they are set.
    static void removeUnwantedChars(Variables& changes);

    ClientID getClientID() const { return m_ClientID; }

    /// Always 0: there is no client database.
    ClientDBID getClientDBID() const { return 0; }
    std::string nickname() const { return getVariableAsString(CLIENT_NICKNAME); }
    std::string unique_identifier() const { return getVariableAsString(CLIENT_UNIQUE_IDENTIFIER); }
    bool isNormalClient() const { return getVariableAsUInt(CLIENT_TYPE) == CLIENT_KIND_NORMAL; }
    bool isServerQueryClient() const { return getVariableAsUInt(CLIENT_TYPE) == CLIENT_KIND_QUERY; }

    /// Rebuilds the parameters that announce the client: `clid` and the properties that others see.
    void setChannelGetClientString();
    const std::string& getChannelClientString() const { return m_ChannelClientString; }

    /// @name Channels
    /// The client's side of these relations is kept by `Channel`, through which they change.
    /// @{
    Channel* getClientChannel() const { return m_pChannel; }
    ChannelID getClientChannelID() const;
    bool isChannelSubscribed(ChannelID id) const { return m_SubscribedChannels.contains(id); }

    /// By ascending ID.
    std::vector<Channel*> getSubscribedChannels() const;
    std::size_t getChannelSubscribedCount() const { return m_SubscribedChannels.size(); }
    /// @}

    /// @name Muting
    /// @{
    void setClientMute(Client* other);
    void setClientUnMute(ClientID id);
    bool isInMuteList(ClientID id) const { return m_clientMuteSet.contains(id); }
    bool isClientMutedByListEmpty() const { return m_clientMutedBySet.empty(); }

    /// Append those whom this client has muted, and those who have muted it, ascending.
    void getClientMuteList(std::vector<ClientID>& list) const;
    void getClientMutedByList(std::vector<ClientID>& list) const;
    /// @}

    /// @name Idle time
    /// In milliseconds of the steady clock. Its start never moves back.
    /// @{
    void updateClientIdleTime() { m_IdleTime.start(); }
    void updateClientIdleTimeWith(std::uint64_t time) { m_IdleTime.set_if_newer(time); }
    std::uint64_t getClientIdleTime() const { return m_IdleTime.getElapsedTime(); }
    /// @}

    /// @name Voice
    /// @{
    void setTalkingStatus(bool talking) { setVariableAsBool(CLIENT_FLAG_TALKING, talking); }
    bool getTalkingStatus() const { return getVariableAsBool(CLIENT_FLAG_TALKING); }

    /// Null changes nothing.
    void set3dAttributes(const ZVX_VECTOR* position);
    ZVX_VECTOR getInfos3D() const { return m_Position3D; }
    void setLastLatencyDeviation(std::uint8_t deviation) { m_LastLatencyDeviation = deviation; }
    std::uint8_t getLastLatencyDeviation() const { return m_LastLatencyDeviation; }
    /// @}

    /// @name The peers with which it has a text chat
    /// @{
    void addChattingTarget(const std::string& peer) { m_ChattingTargets.insert(peer); }
    bool delChattingTarget(const std::string& peer) { return m_ChattingTargets.erase(peer) != 0; }
    bool isChattingTarget(const std::string& peer) const { return m_ChattingTargets.contains(peer); }
    /// @}

    /// @name Its connection, on the server
    /// The owner of the connection must outlive the client, or be taken from it first.
    /// @{
    void setTransmissionReceiveBase(TransmissionReceiveBase* owner) { m_pTransmissionReceiveBase = owner; }
    TransmissionReceiveBase* getTransmissionReceiveBase() const { return m_pTransmissionReceiveBase; }
    void setConnectionID(int id) { m_ConnectionID = id; }
    int getConnectionID() const { return m_ConnectionID; }
    /// @}

private:
    friend class Channel;

    /// False in a record as constructed, true in every copy of one.
    struct Copy_Mark {
        Copy_Mark() = default;
        Copy_Mark(const Copy_Mark&) : is_set(true) {}
        const bool is_set = false;
    };

    void setClientChannel(Channel* channel) { m_pChannel = channel; }
    void channelSubscribe(Channel* channel);
    void channelUnsubscribe(ChannelID id);

    ClientID m_ClientID;
    std::uint64_t m_ServerID;
    Channel* m_pChannel = nullptr;
    Copy_Mark m_bIsCopy;
    CustomTiming m_IdleTime;
    std::map<ChannelID, Channel*> m_SubscribedChannels;
    std::string m_ChannelClientString;
    TransmissionReceiveBase* m_pTransmissionReceiveBase = nullptr;
    int m_ConnectionID = 0;
    ZVX_VECTOR m_Position3D{};
    std::uint8_t m_LastLatencyDeviation = unknown_latency_deviation;
    std::set<std::string> m_ChattingTargets;
    std::map<ClientID, Client*> m_clientMuteSet; ///< Those it has muted. Each has it in its set below.
    std::map<ClientID, Client*> m_clientMutedBySet;
};

} // namespace com::zentravox
