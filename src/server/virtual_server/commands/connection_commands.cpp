#include "server/virtual_server/clients/client_removal.hpp"
#include "server/virtual_server/clients/connection_info.hpp"
#include "server/virtual_server/clients/hearing.hpp"
#include "server/virtual_server/commands/handlers.hpp"
#include "server/virtual_server/server_edit.hpp"

namespace com::zentravox::server::handle {

Error setconnectioninfo(Server_Context& server, const Command& command) {
    if (auto error = receive_connection_report(server, command.sender, command)) return error;
    return Error::ok_0x0003;
}

Error getconnectioninfo(Server_Context& server, const Command& command) {
    ClientID target = 0;
    if (auto error = command.get("clid", target)) return error;
    return requestConnectionInfo(server, command.sender, target);
}

Error connectioninfoautoupdate(Server_Context& server, const Command& command) {
    return server.transport->store_packet_loss(command.sender, command);
}

Error servergetvariables(Server_Context& server, const Command& command) {
    return notifyServerUpdated(server, command.sender);
}

Error serverrequestconnectioninfo(Server_Context& server, const Command& command) {
    return sendServerConnectionInfo(server, command.sender);
}

Error dummy_connectionlost(Server_Context& server, const Command& command) {
    clientConnectionLost(server, command.sender, command.existsParam("immediate"));
    return Error::ok;
}

Error dummy_sender_report_received(Server_Context& server, const Command& command) {
    processSenderReport(server, command.sender);
    return Error::ok;
}

} // namespace com::zentravox::server::handle
