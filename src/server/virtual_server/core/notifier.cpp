/*
 * Turns a command's parameters into packets and hands each one to its receiver's transport. The
 * public methods differ in the packet class, the final mark and the choice of receivers, but all
 * end in `sendPacketToClient`. That looks the receiver up by the ID in the packet, so callers need
 * not check first that a client is still there. No method takes the server's lock; the caller
 * holds it.
 */
#include "server/virtual_server/core/notifier.hpp"

#include <string_view>
#include <utility>

#include "common/net/transmission_receive_base.hpp"
#include "common/packet/outgoing_command.hpp"
#include "server/virtual_server/core/server_context.hpp"

namespace com::zentravox::server {
namespace {

std::unique_ptr<OutgoingCommandPacket> makeCommandPacket(std::string_view text, ClientID receiver) {
    return std::make_unique<OutgoingCommandPacket>(Role::server, text, receiver);
}

std::unique_ptr<OutgoingCommandLowPacket> makeCommandLowPacket(std::string_view text, ClientID receiver) {
    return std::make_unique<OutgoingCommandLowPacket>(Role::server, text, receiver);
}

} // namespace

void Notifier::client(ClientID id, const ParameterBuilder& command) {
    sendPacketToClient(makeCommandPacket(command.getResult(), id));
}

void Notifier::sendLowPacketToClient(ClientID id, const ParameterBuilder& command) {
    sendPacketToClient(makeCommandLowPacket(command.getResult(), id));
}

void Notifier::client_finally(ClientID id, const ParameterBuilder& command) {
    auto packet = makeCommandPacket(command.getResult(), id);
    // The mark must be set before the handover, which gives the packet away.
    packet->makeFinalPacket();
    sendPacketToClient(std::move(packet));
}

void Notifier::everyone(const ParameterBuilder& command) {
    send_to_each(m_server.client_ids(), command);
}

void Notifier::subscribers(const Channel& channel, const ParameterBuilder& command, const Filter& filter) {
    std::vector<ClientID> clients;
    channel.getClientSubscriberList(clients);
    // An empty filter keeps all subscribers; calling one would throw `std::bad_function_call`.
    if (filter) std::erase_if(clients, std::not_fn(filter));
    send_to_each(clients, command);
}

void Notifier::send_to_each(const std::vector<ClientID>& clients, const ParameterBuilder& command) {
    // The text is built once, but each receiver needs a packet of its own, which carries its ID
    // and is given away on sending.
    const std::string text = command.getResult();
    for (const ClientID id : clients) sendPacketToClient(makeCommandPacket(text, id));
}

void Notifier::sendPacketToClient(std::unique_ptr<OutgoingPacket> packet) {
    const Client* receiver = m_server.tree->getClient(packet->getClientID());
    // A missing client and one without a transport both end as null here, and the packet is then
    // destroyed without an error.
    if (auto* transmission = receiver ? receiver->getTransmissionReceiveBase() : nullptr) {
        transmission->packetSend(std::move(packet), m_server.id);
    }
}

} // namespace com::zentravox::server
