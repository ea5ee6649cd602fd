/*
 * Creates channels, for an invoker's request or as the default channel of a server that has none.
 * A request is parsed and checked, then the host is asked, then the channel goes into the tree,
 * and after that the clients, the log and the host are told. Calls to the host may change the
 * tree, so the parent is held by its ID and tested again after them. The creator of a temporary
 * channel is moved in last.
 */
#include "server/virtual_server/channels/channel_create.hpp"

#include <array>

#include "common/properties/property_tables.hpp"
#include "server/virtual_server/channels/channel_notices.hpp"
#include "server/virtual_server/channels/channel_settings.hpp"
#include "server/virtual_server/clients/client_move.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/log_texts.hpp"
#include "server/virtual_server/file_paths.hpp"
#include "server/virtual_server/passwords.hpp"

namespace com::zentravox::server {
namespace {

// With 32767 channels one more is possible, with 32768 none. The ID is not reserved: until the
// channel is in the tree, a second call can give the same one.
Error allocateChannelID(Server_Tree& tree, ChannelID& id) {
    constexpr std::size_t most_channels = 32768;
    if (tree.getChannelCount() >= most_channels) return Error::max_channels_protocol_limit_reached;
    id = tree.lowestFreeChannelID();
    return Error::ok;
}

class Channel_Creation {
public:
    Channel_Creation(Server_Context& server, const Invoker& invoker, const Create_Request& request)
        : m_server(server),
          m_invoker(invoker),
          m_request(request),
          m_parent(*server.tree, request.parent),
          m_id(request.id) {}

    Error run(ChannelID& created) {
        if (auto error = read_request()) return error;
        if (auto error = consult_host()) return error;

        // Looked up after the host was asked, since the tree may have changed meanwhile, and
        // before the new channel is added, which may take over as default.
        const Channel* former_default = m_server.tree->getDefaultChannel();
        if (!former_default || !m_parent.exists_as_parent()) return Error::invalid_channel_id;
        if (auto error = add_to_tree()) return error;
        // Set before the notices and the move, so the caller has the ID even if the move fails.
        created = m_id;
        announce(*former_default);

        // The channel is held by ID, as it may be gone once the event sent by report has been
        // handled.
        const Channel_Ref channel(*m_server.tree, m_id);
        report(channel);
        return channel ? move_creator_in(*channel) : Error::ok;
    }

private:
    Error read_request() {
        if (auto error = m_properties.parsString(m_request.properties, vf_all)) return error;
        if (auto error = check_new_channel(m_properties, !m_invoker.is_server())) return error;
        // Replaces whatever identifier the request carried.
        m_properties.setVariableAsString(CHANNEL_UNIQUE_IDENTIFIER, Channel::newUniqueIdentifier());
        return m_parent.exists_as_parent() ? Error::ok : Error::invalid_channel_id;
    }

    /// For its permission, the hash of the password, and the directory.
    Error consult_host() {
        if (auto error = m_invoker.ask(&Server_Permissions::channelCreate, m_parent.id(), m_properties)) return error;
        if (auto error = normalizeChannelPassword(m_server, m_properties, m_request.password, Empty_Password::keep))
            return error;
        // The ID has to be known before the path, which is built from it. One named in the request
        // is kept.
        if (auto error = m_id == 0 ? allocateChannelID(*m_server.tree, m_id) : Error::ok) return error;
        if (m_server.services.file_transfers.is_enabled()) {
            m_properties.setVariableAsString(CHANNEL_FILEPATH, channelFilePath(m_server, m_id));
        }
        return Error::ok;
    }

    Error add_to_tree() {
        conform_request(m_server.properties, m_properties);
        // The order names the sibling to stand behind. Without one, the channel goes last: if the
        // level ends with channel 12, the order becomes 12. No parent means the top level, whose
        // container is the tree itself.
        if (!m_properties.isVariableSet(CHANNEL_ORDER)) {
            const ChannelContainer& level = m_parent ? static_cast<const ChannelContainer&>(*m_parent) : *m_server.tree;
            m_properties.setVariableAsUInt64(CHANNEL_ORDER, level.getLastChannelID());
        }
        const auto [error, changed] = m_server.tree->newChannel(m_id, m_parent.id(), m_properties);
        // Done before the error is looked at, so a refusal passes through here as well.
        m_server.routes.mark_channels_dirty(changed);
        m_server.updateOnlineCounters();
        return error;
    }

    void announce(const Channel& former_default) const {
        m_server.notify.everyone(ParameterBuilder("notifychannelcreated")
                                     .add("cid", m_id)
                                     .add("cpid", m_parent.id())
                                     .insertPlainString(m_properties.buildString(vf_public, true))
                                     .insertPlainString(m_invoker.parameters()));
        if (m_properties.isVariableSet(CHANNEL_DESCRIPTION)) notifyChannelDescriptionChanged(m_server, m_id);
        notify_change_of_default(m_server, m_invoker, former_default, REASON_CHANNELEDIT);
    }

    void report(const Channel_Ref& channel) const {
        if (m_server.properties.getVariableAsBool(VIRTUALSERVER_LOG_CHANNEL)) {
            const std::string place = m_parent ? " as sub channel of " + channelLogText(m_parent.get()) : "";
            m_server.logger.info("channel ", channelLogText(channel.get()), " created", place, " by ",
                                 m_invoker.log_text());
        }
        const std::array<const Channel*, 1> created{channel.get()};
        if (created[0]) m_server.services.events.onChannelCreated(m_server.properties, m_invoker.client(), created);
    }

    /// A temporary channel lives by its clients. The host may have sent the creator there already, or away.
    Error move_creator_in(const Channel& channel) const {
        // Other kinds do not depend on having a client, and the server itself has none to move.
        if (m_invoker.is_server() || permanence_of(channel) != Permanence::temporary) return Error::ok;
        const ClientID creator = m_invoker.id();
        if (channel.clients().contains(creator)) return Error::ok;
        // Moved in the server's name, not the creator's. The list is a view of one local variable,
        // which outlives the call.
        return clientMove(m_server, by_server, {.clients = {&creator, 1}, .target = m_id});
    }

    Server_Context& m_server;
    const Invoker& m_invoker;
    const Create_Request& m_request;
    const Channel_Ref m_parent;
    ChannelID m_id;
    Variables m_properties{registeredChannelVariables()};
};

Variables default_channel_properties() {
    constexpr unsigned quality = 6;
    Variables properties(registeredChannelVariables());
    properties.setVariableAsString(CHANNEL_NAME, "Default Channel");
    properties.setVariableAsString(CHANNEL_TOPIC, "Default Channel has no topic");
    properties.setVariableAsString(CHANNEL_DESCRIPTION, "This is the default channel");
    properties.setVariableAsUInt(CHANNEL_CODEC, CODEC_OPUS_VOICE);
    properties.setVariableAsUInt(CHANNEL_CODEC_QUALITY, quality);
    properties.setVariableAsBool(CHANNEL_FLAG_PERMANENT, true);
    properties.setVariableAsBool(CHANNEL_FLAG_SEMI_PERMANENT, false);
    properties.setVariableAsBool(CHANNEL_FLAG_DEFAULT, true);
    // The tree requires its caller to supply an identifier.
    properties.setVariableAsString(CHANNEL_UNIQUE_IDENTIFIER, Channel::newUniqueIdentifier());
    return properties;
}

} // namespace

Error createChannel(Server_Context& server, ClientID invokerID, const Create_Request& request, ChannelID& created) {
    const auto invoker = Invoker::find(server, invokerID);
    return invoker ? Channel_Creation(server, *invoker, request).run(created) : Error::invalid_client_id;
}

// In an empty tree the ID is 1. Reaching the channel limit is returned as it is, while a refusal
// by the tree becomes a critical error.
Error createDefaultChannel(Server_Context& server) {
    ChannelID id = 0;
    if (auto error = allocateChannelID(*server.tree, id)) return error;
    if (auto error = server.tree->newChannel(id, 0, default_channel_properties()).error) {
        server.logger.error("ChanClients() ", error.message(), " unable to create defaultchannel, going down");
        return Error::virtual_server_got_a_critical_error;
    }
    return Error::ok;
}

} // namespace com::zentravox::server
