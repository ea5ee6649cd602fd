#include "server/virtual_server/commands/server_parser.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "common/net/transmission_receive_base.hpp"
#include "common/packet/outgoing_command.hpp"
#include "server/net/error_reply.hpp"
#include "server/virtual_server/commands/command_table.hpp"
#include "server/virtual_server/virtual_server_base.hpp"

namespace com::zentravox::server {
namespace {

constexpr std::size_t largest_command_packet = 9216;

/// All else is ignored from a peer without a client ID, which would otherwise pass for the server itself.
constexpr auto known_before_login =
    std::to_array<std::string_view>({"clientek", "clientinit", "clientinitiv", "initivxalpha", "dummy_connectfailed"});

bool is_ignored(ClientID sender, std::string_view name) {
    return sender == 0 && std::ranges::count(known_before_login, name) == 0;
}

/// The protocol lets some commands be of any size. This server has none of them.
Error refusal_of_oversized(ClientID sender, std::string_view name) {
    const bool may_be_large =
        name == "serversnapshotdeploy" || name.find("addperm") != name.npos || name.find("delperm") != name.npos;
    if (!may_be_large) return Error::invalid_parameter_size;
    return is_ignored(sender, name) ? Error::ok : Error::command_not_found;
}

unsigned bit_of(Command_Group group) {
    return 1U << static_cast<unsigned>(group);
}

/// A server's own transport knows its server, which spares voice the library's registry and its lock.
template <class Route>
void with_server(const Server_Lookup& servers, TransmissionReceiveBase* source, std::uint64_t server_id, Route route) {
    if (const auto* own = dynamic_cast<const net::Server_Transport*>(source)) {
        route(*own->owner());
    } else if (const auto server = servers.findServer(server_id)) {
        route(*server);
    }
}

} // namespace

/// A command as it waits for its turn.
struct ServerParser::Request {
    /// The text of an oversized command is not kept, only the refusal that it has earned.
    Request(const IncomingCommandPacket& packet, TransmissionReceiveBase& from, std::uint64_t server)
        : source(&from),
          server_id(server),
          sender(packet.getClientID()),
          peer(packet.getPeerAddr()),
          socket_id(packet.getSocketID()),
          is_internal(packet.is_internal()) {
        if (packet.getPacketSize() <= largest_command_packet) {
            text = packet.getCommandData();
        } else if (const ParameterParser command(packet.getCommandData_string_view()); command.getParamCount() != 0) {
            refusal = refusal_of_oversized(sender, command.command_name());
        }
    }

    void sendCommandResult(Error result, const std::string& return_code = {}) const {
        const bool is_success = result == Error::ok || result == Error::ok_0x0003;
        if (result == Error::ok_0x0004 || (is_success && return_code.empty())) return;

        auto reply = net::error_reply(result);
        if (!return_code.empty()) reply.add("return_code", return_code);
        auto packet = std::make_unique<OutgoingCommandPacket>(Role::server, reply.getResult(), sender);
        if (sender == 0) packet->setPeerAddr(peer);
        if (sender == 0 || result == Error::connection_lost) packet->makeFinalPacket();
        packet->setSocketID(socket_id);
        source->packetSend(std::move(packet), server_id);
    }

    TransmissionReceiveBase* source;
    std::uint64_t server_id;
    ClientID sender;
    ZV_Endpoint_Both peer;
    int socket_id;
    bool is_internal;
    std::string text;
    Error refusal;
};

void ServerParser::inPacket(IncomingCommandPacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) {
    const Request request(packet, *source, server_id);
    if (const auto server = m_servers.findServer(server_id)) {
        server->post(request.sender, request.text.size(),
                     [this, request](Server_Context& context) { processCommand(&context, request); });
    } else {
        processCommand(nullptr, request);
    }
}

void ServerParser::inPacket(IncomingVoicePacket packet, TransmissionReceiveBase* source, std::uint64_t server_id) {
    with_server(m_servers, source, server_id, [&](net::Transport_Owner& server) { server.routeVoicePacket(packet); });
}

void ServerParser::inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase* source,
                            std::uint64_t server_id) {
    with_server(m_servers, source, server_id, [&](net::Transport_Owner& server) { server.routeWhisperPacket(packet); });
}

void ServerParser::processCommand(Server_Context* server, const Request& request) const {
    if (request.refusal) return request.sendCommandResult(request.refusal);
    const Command command(request.text, request.sender);
    if (command.getParamCount() == 0 || is_ignored(command.sender, command.command_name())) return;

    const Command_Entry* entry = find_command(command.command_name());
    if (!entry) return request.sendCommandResult(Error::command_not_found);
    const Error result = execute(server, *entry, command, request.is_internal);
    request.sendCommandResult(result, command.getParamValue("return_code"));
}

Error ServerParser::execute(Server_Context* server, const Command_Entry& entry, const Command& command,
                            bool is_internal) const {
    if ((m_disabled_groups & bit_of(entry.group)) != 0 || (entry.is_internal() && !is_internal))
        return Error::command_not_found;
    return server ? entry.handler(*server, command) : entry.without_server;
}

Error ServerParser::disableClientCommand(int number) {
    const auto group = static_cast<Command_Group>(number);
    if (number < 0 || group >= Command_Group::none) return Error::invalid_parameter;
    const bool was_disabled = (m_disabled_groups.fetch_or(bit_of(group)) & bit_of(group)) != 0;
    return was_disabled ? Error::ok_0x0003 : Error::ok;
}

} // namespace com::zentravox::server
