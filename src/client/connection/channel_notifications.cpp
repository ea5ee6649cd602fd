#include "client/connection/channel_notifications.hpp"

#include <optional>
#include <vector>

#include "client/connection/notification_reading.hpp"

namespace com::zentravox::client {

Error Channel_Notifications::processChannelList(const ParameterParser& command) {
    const auto lock = m_state.lock();
    const bool is_first = m_state.m_connectStatus == STATUS_CONNECTED;
    if (!is_first && m_state.m_connectStatus != STATUS_CONNECTION_ESTABLISHING) return Error::not_connected;
    if (is_first && command.getParamCount() == 1) {
        m_state.log.error("We got no valid tree structure from the server");
        return Error::invalid_parameter;
    }
    if (is_first) {
        m_state.m_pChanClients =
            std::make_unique<ChanClients>(m_state.m_serverConnectionHandlerID, m_state.services.clock);
        m_state.m_connectStatus = STATUS_CONNECTION_ESTABLISHING;
    }
    // The first list is the path to the own channel, whose siblings have not arrived yet.
    for (const ParameterParser& set : MultiParameterParser(command)) {
        if (auto error = add_listed_channel(set, is_first)) return error;
    }
    if (is_first) m_state.report_status();
    return Error::ok;
}

Error Channel_Notifications::add_listed_channel(const ParameterParser& set, bool on_top) {
    ChannelID id = 0, parent = 0;
    if (auto error = read_parameters(set, "cid", id, "cpid", parent)) return error;
    Variables properties(registeredChannelVariables());
    if (auto error = properties.parsString(set, vf_all)) {
        m_state.log.error("Error parsing parameter when processing channel list: ", error.message());
        return error;
    }
    std::uint64_t empty_since = 0;
    if (auto error = read_empty_since(set, empty_since)) return error;
    if (on_top) properties.setVariableAsUInt64(CHANNEL_ORDER, 0);

    if (auto error = m_state.m_pChanClients->newChannel(id, parent, properties, empty_since).error) {
        m_state.log.error("Error from ChanClients: ", error.message());
        return error;
    }
    m_state.events.post(&ClientUIFunctions::onNewChannelEvent, id, parent);
    return Error::ok;
}

/// The server says for how many seconds a channel has been empty. Without that the time is 0.
Error Channel_Notifications::read_empty_since(const ParameterParser& set, std::uint64_t& time) const {
    std::optional<int> seconds;
    if (auto error = set.get("es", seconds)) return error;
    time = seconds ? m_state.now() - static_cast<std::uint64_t>(std::int64_t{*seconds} * 1000) : 0;
    return Error::ok;
}

Error Channel_Notifications::processChannelListFinished(const ParameterParser&) {
    const auto lock = m_state.lock();
    Client* own = m_state.client(m_state.m_clientID);
    if (!own) return Error::invalid_parameter;
    copy_property(m_own.record(), *own, CLIENT_MYZENTRAVOX_ID);
    m_state.enter(STATUS_CONNECTION_ESTABLISHED);
    m_sender.request_server_variables();
    return Error::ok;
}

Error Channel_Notifications::processChannelCreated(const ParameterParser& command) {
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    ChannelID id = 0, parent = 0;
    Variables properties(registeredChannelVariables());
    InvokerData invoker;
    if (auto error = read_parameters(command, "cid", id, "cpid", parent)) return error;
    if (auto error = properties.parsString(command, vf_all)) return error;
    if (auto error = parseInvokerBlock(command, invoker)) return error;

    if (auto error = m_state.m_pChanClients->newChannel(id, parent, properties).error) return error;
    m_state.events.post(&ClientUIFunctions::onNewChannelCreatedEvent, id, parent, invoker.id, invoker.name,
                        invoker.unique_identifier);
    return Error::ok;
}

Error Channel_Notifications::processChannelEdited(const ParameterParser& command) {
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    ChannelID id = 0;
    Variables changes(registeredChannelVariables());
    if (auto error = command.get("cid", id)) return error;
    if (auto error = changes.parsString(command, vf_all)) return error;
    Channel* channel = m_state.channel(id);
    if (!channel) return Error::ok;

    if (auto error = edit(*channel, changes)) return error;
    if (auto error = notifyUIEditedChannel(id, command)) return error;
    if (id != m_state.m_channelID) return Error::ok;
    m_state.m_channelCodecIsUnencrypted = channel->getVariableAsBool(CHANNEL_CODEC_IS_UNENCRYPTED);
    lock.unlock();
    m_capture.follow_own_channel();
    return Error::ok;
}

Error Channel_Notifications::edit(Channel& channel, const Variables& changes) {
    const int needed_before = channel.getVariableAsInt(CHANNEL_NEEDED_TALK_POWER);
    if (auto error = m_state.m_pChanClients->editChannel(channel.getChannelID(), changes).error) {
        m_state.log.warning("Error from ChanClients: ", error.message());
        return Error::undefined_error;
    }
    const int needed = channel.getVariableAsInt(CHANNEL_NEEDED_TALK_POWER);
    if (needed <= needed_before) return Error::ok;
    for (const auto& [id, client] : channel.clients()) {
        if (client->getVariableAsInt(CLIENT_TALK_POWER) < needed) m_state.end_transmission(id);
    }
    return Error::ok;
}

Error Channel_Notifications::notifyUIEditedChannel(ChannelID id, const ParameterParser& command) const {
    const std::uint16_t reason = command.getParamValueID("reasonid");
    if (reason == REASON_CHANNELEDIT) {
        InvokerData invoker;
        if (auto error = parseInvokerBlock(command, invoker)) return error;
        m_state.events.post(&ClientUIFunctions::onUpdateChannelEditedEvent, id, invoker.id, invoker.name,
                            invoker.unique_identifier);
        return Error::ok;
    }
    if (reason != REASON_CHANNELUPDATE) m_state.log.warning("Unexpected reason ", reason, " for a channel edit");
    m_state.events.post(&ClientUIFunctions::onUpdateChannelEvent, id);
    return Error::ok;
}

Error Channel_Notifications::processChannelDeleted(const ParameterParser& command) {
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    InvokerData invoker;
    if (auto error = parseInvokerBlock(command, invoker)) return error;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        ChannelID id = 0;
        if (auto error = set.get("cid", id)) return error;
        m_state.events.post(&ClientUIFunctions::onDelChannelEvent, id, invoker.id, invoker.name,
                            invoker.unique_identifier);
        if (auto error = m_state.m_pChanClients->delChannel(id).error) return error;
    }
    return Error::ok;
}

Error Channel_Notifications::processChannelMoved(const ParameterParser& command) {
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    ChannelID id = 0, parent = 0, order = 0;
    InvokerData invoker;
    if (auto error = read_parameters(command, "cid", id, "cpid", parent, "order", order)) return error;
    if (auto error = parseInvokerBlock(command, invoker)) return error;

    if (auto error = m_state.m_pChanClients->moveChannel(id, parent, order).error) {
        m_state.log.error("Error moving channel: ", error.message());
        return error;
    }
    m_state.events.post(&ClientUIFunctions::onChannelMoveEvent, id, parent, invoker.id, invoker.name,
                        invoker.unique_identifier);
    return Error::ok;
}

Error Channel_Notifications::processChannelDescriptionChanged(const ParameterParser& command) {
    return report_channel(command, &ClientUIFunctions::onChannelDescriptionUpdateEvent);
}

Error Channel_Notifications::processChannelPasswordChanged(const ParameterParser& command) {
    return report_channel(command, &ClientUIFunctions::onChannelPasswordChangedEvent);
}

Error Channel_Notifications::report_channel(const ParameterParser& command, Channel_Callback callback) const {
    ChannelID id = 0;
    if (auto error = command.get("cid", id)) return error;
    m_state.events.post(callback, id);
    return Error::ok;
}

Error Channel_Notifications::processChannelSubscribed(const ParameterParser& command) {
    const auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        ChannelID id = 0;
        std::uint64_t empty_since = 0;
        if (auto error = set.get("cid", id)) return error;
        if (auto error = read_empty_since(set, empty_since)) return error;
        Channel* channel = m_state.channel(id);
        if (!channel) continue;

        channel->setVariableAsBool(CHANNEL_FLAG_ARE_SUBSCRIBED, true);
        channel->setDeleteTimeoutStart(empty_since, true);
        m_state.events.post(&ClientUIFunctions::onChannelSubscribeEvent, id);
    }
    m_state.events.post(&ClientUIFunctions::onChannelSubscribeFinishedEvent);
    return Error::ok;
}

Error Channel_Notifications::processChannelUnsubscribed(const ParameterParser& command) {
    auto lock = m_state.lock();
    if (!m_state.m_pChanClients) return Error::not_connected;
    std::vector<ClientID> out_of_view;
    for (const ParameterParser& set : MultiParameterParser(command)) {
        ChannelID id = 0;
        if (auto error = set.get("cid", id)) return error;
        Channel* channel = m_state.channel(id);
        if (!channel) continue;

        channel->setVariableAsBool(CHANNEL_FLAG_ARE_SUBSCRIBED, false);
        for (const ClientID client : channel->get_channel_client_list()) {
            if (client == m_state.m_clientID) continue;
            m_state.m_pChanClients->delClient(client);
            out_of_view.push_back(client);
        }
        m_state.events.post(&ClientUIFunctions::onChannelUnsubscribeEvent, id);
    }
    m_state.events.post(&ClientUIFunctions::onChannelUnsubscribeFinishedEvent);
    lock.unlock();
    m_playback.forget_clients(out_of_view);
    return Error::ok;
}

} // namespace com::zentravox::client
