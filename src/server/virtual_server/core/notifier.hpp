#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "common/chanclients/channel.hpp"
#include "common/commands/parameter_builder.hpp"
#include "common/packet/outgoing_packet.hpp"

namespace com::zentravox::server {

struct Server_Context;

/// Sends commands to clients, each through its own transport. One that is gone, or not yet logged in, is skipped.
class Notifier {
public:
    using Filter = std::function<bool(ClientID)>;

    explicit Notifier(Server_Context& server) : m_server(server) {}

    void client(ClientID id, const ParameterBuilder& command);

    /// In the second stream, where a long text does not hold up other notifications.
    void sendLowPacketToClient(ClientID id, const ParameterBuilder& command);

    /// As the last command of the client's connection.
    void client_finally(ClientID id, const ParameterBuilder& command);

    void everyone(const ParameterBuilder& command);

    /// To those who see into the channel and, if there is a filter, pass it.
    void subscribers(const Channel& channel, const ParameterBuilder& command, const Filter& filter = {});

private:
    void send_to_each(const std::vector<ClientID>& clients, const ParameterBuilder& command);
    void sendPacketToClient(std::unique_ptr<OutgoingPacket> packet);

    Server_Context& m_server;
};

} // namespace com::zentravox::server
