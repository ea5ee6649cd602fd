// The server's transport on real sockets and threads, under an owner that lets in everybody who has agreed on keys,
// and echoes their commands and their voice; to "heapinuse" it answers with the bytes that it has allocated. It prints
// its port, and runs until its input ends.

#include <iostream>
#include <limits>

#include "common/commands/parameter_builder.hpp"
#include "server/keys/server_keys.hpp"
#include "support/heap.hpp"
#include "support/server_net/login_rig.hpp"

using namespace com::zentravox;
using namespace com::zentravox::server::net;

namespace {

class Echo_Server final : test::Fake_Owner, SCBody {
public:
    Echo_Server() {
        m_udp.run();
        m_handler.set_managers(m_identity, server::keys::server_certificate());
        m_handler.set_encryption_ciphers(cipher_bit(Protocol_Encryption_Cipher::AES_128) |
                                         cipher_bit(Protocol_Encryption_Cipher::AES_256));
        m_handler.start(*this);
    }

    std::uint16_t port() const { return m_handler.get_binding_endpoints().at(0).get_port(); }

private:
    void post_client_init(Login login, const ParameterParser&) override {
        const std::uint16_t id = ++m_last_client_id;
        const Error error = login->awaits_login() ? login->acceptConnection(id, {true, true}) : Error::connection_lost;
        if (!error)
            send(id, ParameterBuilder("initserver").add("aclid", id).add("key", login->getPublicKey()).getResult());
        login->finish({error});
    }

    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase*, std::uint64_t) override {
        if (packet.is_internal()) return;
        const std::string text = packet.getCommandData();
        send(packet.getClientID(),
             text == "heapinuse" ? ParameterBuilder(text).add("bytes", test::heap_in_use()).getResult() : text);
    }

    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase*, std::uint64_t) override {
        const std::uint16_t talker = packet.getClientID();
        m_handler.relay_voice({packet.content(), Voice_Relay{talker}}, {&talker, 1});
    }

    void inPacket(IncomingVoiceWhisperPacket, TransmissionReceiveBase*, std::uint64_t) override {}

    void send(std::uint16_t client_id, const std::string& command) {
        m_handler.packetSend(std::make_unique<OutgoingCommandPacket>(Role::server, command, client_id));
    }

    std::atomic<std::uint16_t> m_last_client_id = 0;
    KeyManager m_identity{RandomNumberTSPWrapper::getRandomNumber()};
    PacketLimiter m_limiter;
    UDPServer m_udp{2};
    Server_Packet_Handler m_handler{m_udp, *this, *this, m_limiter, 1, {"0.0.0.0"}, 0};
};

} // namespace

int main() {
    {
        const Echo_Server server;
        std::cout << server.port() << std::endl;
        std::cin.ignore(std::numeric_limits<std::streamsize>::max());
    }
    TimerThread::terminate();
}
