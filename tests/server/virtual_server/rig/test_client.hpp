#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "common/chanclients/ids.hpp"
#include "common/net/stream_alias.hpp"
#include "common/packet/outgoing_voice.hpp"
#include "server/virtual_server/rig/mirror.hpp"

namespace com::zentravox::test {

class Server_Rig;

/// A client without a socket. It speaks commands, and keeps all that it is sent.
class Test_Client {
public:
    Test_Client(Server_Rig& rig, const ZV_Endpoint_Both& address, bool web)
        : endpoint(address), is_web(web), m_rig(rig) {}

    /// Sends a command with a return code, lets the server work, and answers the reply's code. The reply itself is not
    /// among the notifications. `not_connected` stands for no reply.
    Error send(const std::string& command);

    /// Only hands a command to the server, as it stands.
    void post(const std::string& command, bool is_internal = false);

    /// Hands the server a voice or whisper packet, on the calling thread.
    void say(OutgoingVoicePacket packet, std::uint16_t packet_id = 0);

    /// The commands that have come since the last call.
    std::vector<std::string> take();

    /// Only their names.
    std::vector<std::string> take_names();
    std::vector<OutgoingVoicePacket> take_voice();

    void receive(const OutgoingPacket& packet);

    const ZV_Endpoint_Both endpoint;
    const bool is_web;
    ClientID id = 0;
    Error login_result = Error::not_connected;
    bool connected = false; ///< The transport has a connection under its ID.
    bool got_final_packet = false;
    bool has_reported = false; ///< Its `setconnectioninfo` has been stored.
    Packet_Type last_command_type = Packet_Type::COMMAND;
    std::vector<Stream_Alias> sender_reports;
    Mirror mirror;

private:
    Server_Rig& m_rig;

    std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::vector<OutgoingVoicePacket> m_voice;
};

} // namespace com::zentravox::test
