#include "server/virtual_server/rig/test_client.hpp"

#include <utility>

#include "common/packet/outgoing_command.hpp"
#include "server/virtual_server/rig/server_rig.hpp"

namespace com::zentravox::test {

Error Test_Client::send(const std::string& command) {
    post(command + " return_code=mine");
    m_rig.work();

    const std::lock_guard lock(m_mutex);
    if (m_commands.empty() || !m_commands.back().starts_with("error ")) return Error::not_connected;
    const ParameterParser reply(m_commands.back());
    m_commands.pop_back();
    return Error::from_code(reply.getParamValueUInt("id"));
}

void Test_Client::post(const std::string& command, bool is_internal) {
    IncomingQueryPacket packet(Role::server, command, 1, endpoint, id);
    if (is_internal) packet.mark_internal();
    m_rig.parser.inPacket(std::move(packet), &m_rig.transmission_of(*this), m_rig.server_id);
}

void Test_Client::say(OutgoingVoicePacket packet, std::uint16_t packet_id) {
    packet.setPacketID(packet_id);
    IncomingPacket datagram(Role::server, to_bytes(packet.getPacketData()));
    TransmissionReceiveBase* source = &m_rig.transmission_of(*this);
    if (datagram.getType() == Packet_Type::VOICE) {
        m_rig.parser.inPacket(IncomingVoicePacket(std::move(datagram)), source, m_rig.server_id);
    } else {
        m_rig.parser.inPacket(IncomingVoiceWhisperPacket(std::move(datagram)), source, m_rig.server_id);
    }
}

std::vector<std::string> Test_Client::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_commands, {});
}

std::vector<std::string> Test_Client::take_names() {
    auto commands = take();
    for (std::string& command : commands) command = command.substr(0, command.find(' '));
    return commands;
}

std::vector<OutgoingVoicePacket> Test_Client::take_voice() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_voice, {});
}

void Test_Client::receive(const OutgoingPacket& packet) {
    const std::lock_guard lock(m_mutex);
    if (const auto* voice = dynamic_cast<const OutgoingVoicePacket*>(&packet)) return m_voice.push_back(*voice);

    const auto& command = dynamic_cast<const OutgoingResendingPacket&>(packet);
    got_final_packet |= command.isFinalPacket();
    if (!command.getCommandString().starts_with("error ")) last_command_type = command.getType();
    mirror.apply(m_commands.emplace_back(command.getCommandString()));
}

} // namespace com::zentravox::test
