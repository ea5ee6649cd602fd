/*
 * Fills a channel tree from creation records and keeps its side tables in step with it. The
 * constructor settles the IDs of the records and adds them one by one. Callbacks for channels that
 * come and go update the expiry scan, which points to channels, and the pool of free IDs.
 * Questions about an identity are passed on to the cache of client IDs.
 */
#include "server/tree/server_tree.hpp"

#include <set>
#include <utility>

#include "common/files/file_helpers.hpp"
#include "log/log.hpp"

namespace com::zentravox::server {
namespace {

/// The ID of each record: its own, or else the next from 1 upwards that no record asks for.
std::vector<ChannelID> assign_ids(std::span<const ZVXChannelCreationParams> records) {
    // Records without an ID put 0 in here, which does no harm as the search begins at 1. IDs 0, 2,
    // 0 become 1, 2, 3.
    std::set<ChannelID> given;
    for (const auto& record : records) given.insert(record.channel_id);

    ChannelID last_assigned = 0;
    const auto next_free = [&] {
        while (given.contains(++last_assigned)) continue;
        return last_assigned;
    };
    std::vector<ChannelID> ids;
    for (const auto& record : records) ids.push_back(record.channel_id != 0 ? record.channel_id : next_free());
    return ids;
}

bool lacks_unique_identifier(const Variables& channel) {
    return channel.getVariableAsString(CHANNEL_UNIQUE_IDENTIFIER).empty();
}

} // namespace

// The tree is filled in the body, since the observer callbacks use members that are constructed
// after the base class.
Server_Tree::Server_Tree(std::uint64_t serverID, std::span<const ZVXChannelCreationParams> records, Error& error,
                         const Clock& clock)
    : ChanClients(serverID,
                  {.log_id = serverID, .keep_passwords = true, .assign_client_ids = true, .keep_dead_ids = true}, *this,
                  clock),
      m_id_cache(clock) {
    error = build(records);
}

Error Server_Tree::build(std::span<const ZVXChannelCreationParams> records) {
    const auto ids = assign_ids(records);
    for (std::size_t position = 0; position < records.size(); ++position) {
        if (auto error = add_record(ids[position], records[position])) return error;
    }
    return Error::ok;
}

Error Server_Tree::add_record(ChannelID id, const ZVXChannelCreationParams& record) {
    // A parent counts only if it is in the tree by now, so a child of a skipped record ends the
    // building here.
    if (record.parent_id != 0 && !getChannel(record.parent_id)) return Error::invalid_channel_id;
    if (record.properties.getVariableAsBool(CHANNEL_FLAG_DEFAULT) && getDefaultChannel()) {
        logger().error("ChanClients() duplicate default channel");
        return Error::can_not_delete_default_channel;
    }
    auto properties = record.properties;
    if (lacks_unique_identifier(properties)) {
        properties.setVariableAsString(CHANNEL_UNIQUE_IDENTIFIER, Channel::newUniqueIdentifier());
    }
    if (auto refusal = addChannel(id, record.parent_id, properties)) {
        logger().error("ChanClients() unable to add channel(ID: ", id, "), Error was: ", refusal.message());
        // Returning ok makes build go on with the next record.
        return Error::ok;
    }
    // Empty since it was built: one with a delete delay goes when that runs out, like any other.
    addChannelToTimeoutWatch(getChannel(id), false, false);
    return Error::ok;
}

void Server_Tree::on_channel_created(Channel& channel) {
    if (lacks_unique_identifier(channel)) logger().critical("No channel unique ID set");
    createChannelFileTransferDirectory(channel);
    m_expiry.watch(channel);
    m_free_ids.taken(channel.getChannelID());
}

// The scan holds a plain pointer to the channel, so it has to drop it while the channel still
// exists.
void Server_Tree::on_channel_deleting(Channel& channel) {
    m_expiry.forget(channel);
    m_free_ids.freed(channel.getChannelID());
}

void Server_Tree::createChannelFileTransferDirectory(Channel& channel) {
    const auto path = channel.getVariableAsString(CHANNEL_FILEPATH);
    if (path.empty() || CustomFileHelpers::directoryExists(path)) return;
    const auto error = CustomFileHelpers::createDirectory(path);
    // Something else may have made the directory since the check above, which is as good as making
    // it here.
    if (!error || error == Error::file_already_exists) return;

    logger().error("Unable to create virtualserver channel(cid: ", channel.getChannelID(),
                   ") filetransfer directory : ", path);
    channel.setVariableAsString(CHANNEL_FILEPATH, "");
}

void Server_Tree::getClientIDsFromUID(const std::string& identity, FastCountList<ClientID>& list) {
    const auto ids = m_id_cache.getClientIDs(identity);
    list.insert(list.end(), ids.begin(), ids.end());
}

Error Server_Tree::getNicknameFromUID(const std::string& identity, std::string& nickname) {
    auto [error, found] = m_id_cache.getNickname(identity);
    // On an error the caller's string is overwritten too.
    nickname = std::move(found);
    return error;
}

} // namespace com::zentravox::server
