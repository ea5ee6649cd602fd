/*
 * Changes the properties of a channel and deals with what follows from that. Parsing, checks and
 * the password come first, then the host's permission, then the tree is changed; a copy of the old
 * properties, taken just before, tells which notices are due. At the end an abandoned channel is
 * deleted, or talk grants are adjusted if the needed power changed. The same path serves the
 * server when its encryption setting has to reach existing channels.
 */
#include "server/virtual_server/channels/channel_edit.hpp"

#include "common/properties/property_tables.hpp"
#include "server/virtual_server/channels/channel_delete.hpp"
#include "server/virtual_server/channels/channel_notices.hpp"
#include "server/virtual_server/channels/channel_settings.hpp"
#include "server/virtual_server/clients/client_update.hpp"
#include "server/virtual_server/core/channel_ref.hpp"
#include "server/virtual_server/core/log_texts.hpp"
#include "server/virtual_server/passwords.hpp"

namespace com::zentravox::server {
namespace {

/// Naming a flag is enough to need a parent that could bear it, whatever its value.
Error check_against_parent(const Channel* parent, const Variables& changes) {
    // Kinds are ordered from temporary up to permanent. Hence channel_flag_permanent=0 under a
    // semi-permanent parent is refused, while a request without either flag needs just a temporary
    // parent. A top-level channel has no parent to limit it.
    const auto needed = changes.isVariableSet(CHANNEL_FLAG_PERMANENT)        ? Permanence::permanent
                        : changes.isVariableSet(CHANNEL_FLAG_SEMI_PERMANENT) ? Permanence::semi_permanent
                                                                             : Permanence::temporary;
    if (!parent || permanence_of(*parent) >= needed) return Error::ok;
    return Error::permanent_channel_can_not_be_child_of_non_permanent_channel;
}

// Clients in subchannels count too. A channel with a delete delay is left to its timeout.
bool is_abandoned(const Channel& channel) {
    return permanence_of(channel) == Permanence::temporary && channel.getVariableAsInt(CHANNEL_DELETE_DELAY) == 0 &&
           channel.noClientsInTree();
}

/// A higher bar withdraws the grants to talk. A lower one makes grant and request needless for those who now reach it.
std::string consequences_of_talk_power(const Client& client, int before, int after) {
    // From 50 down to 20, a client with power 10 keeps grant and request, and one with 30 loses
    // both. From 50 up to 70, a grant is withdrawn even from a client with power 80, while
    // requests stay. An empty result means no update.
    ParameterBuilder update;
    if (after < before) {
        if (client.getVariableAsInt(CLIENT_TALK_POWER) < after) return {};
        if (!client.getVariableAsString(CLIENT_TALK_REQUEST_MSG).empty()) update.add("client_talk_request_msg", "");
        if (client.getVariableAsUInt64(CLIENT_TALK_REQUEST) != 0) update.add("client_talk_request", 0);
    }
    if (client.getVariableAsBool(CLIENT_IS_TALKER)) update.add("client_is_talker", false);
    return update.getResult();
}

class Channel_Edit {
public:
    Channel_Edit(Server_Context& server, const Invoker& invoker, const Channel_Ref& channel, Edit_Extent extent)
        : m_server(server), m_invoker(invoker), m_channel(channel), m_extent(extent) {}

    Error run(const ParameterParser& request, Password_Form password) {
        if (auto error = m_changes.parsString(request, vf_all)) return error;
        if (auto error = check_channel_edit(*m_channel, m_changes)) return error;
        if (auto error = prepare_password(password)) return error;
        if (auto error = check_against_parent(m_channel->getParentChannel(), m_changes)) return error;
        if (m_changes.isVariableSet(CHANNEL_UNIQUE_IDENTIFIER)) return Error::invalid_parameter;
        if (auto error = m_invoker.ask(&Server_Permissions::channelEdit, *m_channel, m_changes)) return error;

        // The default channel is noted here because the edit may hand that role to another. The
        // edited channel is tested again, as it may have gone while the host was asked.
        const Channel* former_default = m_server.tree->getDefaultChannel();
        if (!former_default || !m_channel) return Error::invalid_channel_id;
        // A real copy, since the edit overwrites the channel's own values.
        const Variables before = *m_channel;
        if (auto error = apply()) return error;
        announce(before, *former_default);
        report();
        // The event just sent may have led to the deletion of the channel.
        if (m_channel) draw_consequences(before);
        return Error::ok;
    }

private:
    /// If this succeeds, the channel is still there.
    Error prepare_password(Password_Form form) {
        if (auto error = normalizeChannelPassword(m_server, m_changes, form, Empty_Password::clear)) return error;
        // Flag and password change together: naming the flag alone brings in the stored form of an
        // empty password.
        if (m_changes.isVariableSet(CHANNEL_FLAG_PASSWORD) && !m_changes.isVariableSet(CHANNEL_PASSWORD)) {
            m_changes.setVariableAsString(CHANNEL_PASSWORD, stored_empty_password(m_server));
        }
        return m_channel ? Error::ok : Error::invalid_channel_id;
    }

    Error apply() {
        conform_request(m_server.properties, m_changes);
        const auto [error, changed] = m_server.tree->editChannel(m_channel.id(), m_changes);
        // Routes are marked even if the edit was refused.
        m_server.routes.mark_channels_dirty(changed);
        m_server.routes.markChannelVoiceRouteDirty(m_channel.id());
        return error;
    }

    void announce(const Variables& before, const Channel& former_default) const {
        const ChannelID id = m_channel.id();
        // Holds the public properties whose value differs. With the whole extent a notice goes out
        // even if there are none.
        const std::string changed = Variables::buildDiffString(before, m_changes, vf_public);
        if (m_extent == Edit_Extent::whole || !changed.empty()) {
            m_server.notify.everyone(ParameterBuilder("notifychanneledited")
                                         .add("cid", id)
                                         .add("reasonid", REASON_CHANNELEDIT)
                                         .insertPlainString(m_invoker.parameters())
                                         .insertPlainString(changed));
        }
        if (m_changes.isVariableSet(CHANNEL_DESCRIPTION)) notifyChannelDescriptionChanged(m_server, id);
        // Compared in stored form; the notice names the channel, not the password.
        if (before.getVariableAsString(CHANNEL_PASSWORD) != m_channel->getVariableAsString(CHANNEL_PASSWORD)) {
            m_server.notify.everyone(ParameterBuilder("notifychannelpasswordchanged").add("cid", id));
        }
        notify_change_of_default(m_server, m_invoker, former_default, REASON_CHANNELUPDATE);
    }

    void report() const {
        if (m_server.properties.getVariableAsBool(VIRTUALSERVER_LOG_CHANNEL)) {
            m_server.logger.info("channel ", channelLogText(m_channel.get()), " edited by ", m_invoker.log_text());
        }
        if (m_channel) m_server.services.events.onChannelEdited(m_server.properties, m_invoker.client(), *m_channel);
    }

    void draw_consequences(const Variables& before) const {
        if (is_abandoned(*m_channel)) {
            // The edit itself has succeeded, so the outcome of this deletion is not passed on. The
            // channel may be gone afterwards and must not be read.
            deleteChannel(m_server, by_server, m_channel.id(), Occupants::stay);
            return;
        }
        const int old_power = before.getVariableAsInt(CHANNEL_NEEDED_TALK_POWER);
        const int new_power = m_channel->getVariableAsInt(CHANNEL_NEEDED_TALK_POWER);
        // Equal values must stop here, as consequences_of_talk_power would take them for a rise
        // and withdraw grants.
        if (new_power == old_power) return;
        for (const auto& [id, client] : m_channel->clients()) {
            const std::string update = consequences_of_talk_power(*client, old_power, new_power);
            if (!update.empty()) clientUpdateLocked(m_server, id, ParameterParser(update), Update_Rights::privileged);
        }
    }

    Server_Context& m_server;
    const Invoker& m_invoker;
    const Channel_Ref& m_channel;
    const Edit_Extent m_extent;
    Variables m_changes{registeredChannelVariables()};
};

} // namespace

Error editChannel(Server_Context& server, ClientID invokerID, ChannelID id, const ParameterParser& request,
                  Password_Form password, Edit_Extent extent) {
    const Channel_Ref channel(*server.tree, id);
    if (!channel) return Error::invalid_channel_id;
    const auto invoker = Invoker::find(server, invokerID);
    return invoker ? Channel_Edit(server, *invoker, channel, extent).run(request, password) : Error::invalid_client_id;
}

void applyCodecEncryptionMode(Server_Context& server) {
    // Empty if the server's properties force neither mode.
    const auto unencrypted = forced_unencrypted(server.properties);
    if (!unencrypted) return;

    const ParameterParser request(ParameterBuilder().add("channel_codec_is_unencrypted", *unencrypted).getResult());
    // An edit calls the host, so channels may vanish during the loop; the ID is looked up anew at
    // its turn. A failed edit does not stop the others.
    for (const ChannelID id : server.channel_ids()) {
        const Channel* channel = server.tree->getChannel(id);
        if (!channel || channel->getVariableAsBool(CHANNEL_CODEC_IS_UNENCRYPTED) == *unencrypted) continue;
        editChannel(server, by_server, id, request, Password_Form::stored);
    }
}

} // namespace com::zentravox::server
