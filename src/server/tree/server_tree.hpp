#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "common/chanclients/chan_clients.hpp"
#include "common/chanclients/tree_observer.hpp"
#include "common/errors/error.hpp"
#include "server/tree/channel_creation_params.hpp"
#include "server/tree/client_id_cache.hpp"
#include "server/tree/expiry_scan.hpp"
#include "server/tree/free_channel_ids.hpp"

namespace com::zentravox::server {

/// The `ChanClients` of a virtual server, used under its lock.
///
/// Beyond a mirror, it keeps channel passwords, assigns client IDs and holds those of departed clients dead, creates
/// the file directories of new channels, finds expired channels, and knows the clients of each identity.
/// The properties given to `newChannel` must have a `channel_unique_identifier`.
class Server_Tree final : private Tree_Observer, public ChanClients {
public:
    /// Builds the channels of `records`, in which parents come before their children.
    ///
    /// A record that breaks a rule is logged and skipped. An unknown parent or a second default channel stops the
    /// building with `error`; the channels made until then stay.
    Server_Tree(std::uint64_t serverID, std::span<const ZVXChannelCreationParams> records, Error& error,
                const Clock& clock = Clock::steady());

    /// Appends channels whose delete delay is over; each call goes on through a few more of the candidates.
    /// The list can include permanent and semi-permanent channels, which the caller skips.
    void getExpiredChannels(std::uint64_t now, std::vector<ChannelID>& list) { m_expiry.scan(now, list); }

    /// The smallest positive ID that no channel has.
    ChannelID lowestFreeChannelID() {
        return m_free_ids.lowest([this](ChannelID id) { return getChannel(id) != nullptr; });
    }

    /// Makes the directory in `channel_filepath`, if one is named. Failure is logged, and empties the property.
    void createChannelFileTransferDirectory(Channel& channel);

    /// See `ClientIDCache`.
    void getClientIDsFromUID(const std::string& identity, FastCountList<ClientID>& list);
    Error getNicknameFromUID(const std::string& identity, std::string& nickname);
    void cleanupClientIDCache() { m_id_cache.cleanup(); }

private:
    Error build(std::span<const ZVXChannelCreationParams> records);
    Error add_record(ChannelID id, const ZVXChannelCreationParams& record);

    void on_channel_created(Channel& channel) override;
    void on_channel_deleting(Channel& channel) override;
    void on_channel_may_expire(Channel& channel) override { m_expiry.watch(channel); }
    void on_channel_cannot_expire(Channel& channel) override { m_expiry.forget(channel); }
    void on_client_added(const Client& client) override { m_id_cache.add(client); }
    void on_client_renamed(const Client& client) override { m_id_cache.editNickname(client); }
    void on_client_deleting(const Client& client) override { m_id_cache.remove(client); }

    Expiry_Scan m_expiry;
    Free_Channel_IDs m_free_ids;
    ClientIDCache m_id_cache;
};

} // namespace com::zentravox::server
