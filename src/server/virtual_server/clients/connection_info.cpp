#include "server/virtual_server/clients/connection_info.hpp"

#include "server/virtual_server/clients/client_view.hpp"
#include "server/virtual_server/core/invoker.hpp"

namespace com::zentravox::server {
namespace {

/// A client knows its own half of the figures, and may always see its own address.
int mask_for(const Connection_Info_Request& request) {
    if (request.requester == request.target) return vf_extended | vf_internal;
    return vf_extended | vf_public | (request.may_view_address ? vf_internal : vf_none);
}

void answer(Server_Context& server, const Connection_Info_Request& request, const std::string& properties) {
    server.notify.client(request.requester, ParameterBuilder("notifyconnectioninfo")
                                                .add("clid", request.target)
                                                .insertPlainString(properties)
                                                .add("connection_idle_time",
                                                     refreshClientIdleTime(*server.tree->getClient(request.target))));
}

void addPendingRequest(Server_Context& server, const Connection_Info_Request& request) {
    std::erase_if(server.connection_info_requests, [&](const Connection_Info_Request& earlier) {
        return earlier.requester == request.requester && earlier.target == request.target;
    });
    server.connection_info_requests.push_back(request);
}

void sendConnectionInfoToRequesters(Server_Context& server, ClientID target) {
    const auto is_answered = [target](const Connection_Info_Request& request) { return request.target == target; };
    for (const auto& request : server.connection_info_requests) {
        if (!is_answered(request)) continue;
        const auto info = server.transport->connection_info(target, mask_for(request));
        if (!info.error) answer(server, request, info.properties);
    }
    std::erase_if(server.connection_info_requests, is_answered);
}

} // namespace

Error requestConnectionInfo(Server_Context& server, ClientID requester, ClientID targetID) {
    const Client* target = server.tree->getClient(targetID);
    if (!target || !server.tree->getClient(requester)) return Error::invalid_client_id;
    if (!target->isNormalClient()) return Error::invalid_client_type;

    Connection_Info_Request request{requester, targetID, true};
    if (auto error = ask_permission(server, requester, &Server_Permissions::sendConnectionInfo, *target,
                                    request.may_view_address)) {
        return error;
    }
    if (!server.tree->getClient(targetID)) return Error::invalid_client_id;

    const auto info = server.transport->connection_info(targetID, mask_for(request));
    if (info.error) return info.error;
    if (info.report_missing && requester != targetID) {
        addPendingRequest(server, request);
        server.notify.client(targetID, ParameterBuilder("notifyconnectioninforequest"));
    }
    answer(server, request, info.properties);
    return Error::ok;
}

Error receive_connection_report(Server_Context& server, ClientID client, const ParameterParser& report) {
    if (auto error = server.transport->store_connection_info(client, report)) return error;
    sendConnectionInfoToRequesters(server, client);
    return Error::ok;
}

void removePendingRequests(Server_Context& server, ClientID client) {
    std::erase_if(server.connection_info_requests, [client](const Connection_Info_Request& request) {
        return request.requester == client || request.target == client;
    });
}

Error sendServerConnectionInfo(Server_Context& server, ClientID client) {
    if (auto error = server.touchClient(client)) return error;
    if (auto error = ask_permission(server, client, &Server_Permissions::serverRequestConnectionInfo)) return error;

    const auto totals = server.transport->traffic_totals();
    server.notify.client(
        client, ParameterBuilder(server.tree->getClient(client)->isNormalClient() ? "notifyserverconnectioninfo" : "")
                    .add("connection_packets_sent_total", totals.sent.packets)
                    .add("connection_bytes_sent_total", totals.sent.bytes)
                    .add("connection_packets_received_total", totals.received.packets)
                    .add("connection_bytes_received_total", totals.received.bytes)
                    .add("connection_bandwidth_sent_last_second_total", totals.sent.bandwidth_last_second)
                    .add("connection_bandwidth_sent_last_minute_total", totals.sent.bandwidth_last_minute)
                    .add("connection_bandwidth_received_last_second_total", totals.received.bandwidth_last_second)
                    .add("connection_bandwidth_received_last_minute_total", totals.received.bandwidth_last_minute)
                    .add("connection_connected_time", server.uptime())
                    .add("connection_packetloss_total",
                         server.properties.getVariableAsDouble(VIRTUALSERVER_TOTAL_PACKETLOSS_TOTAL))
                    .add("connection_ping", server.properties.getVariableAsDouble(VIRTUALSERVER_TOTAL_PING)));
    return Error::ok;
}

} // namespace com::zentravox::server
