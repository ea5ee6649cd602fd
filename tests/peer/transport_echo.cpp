// One of our packet engines on a real socket, which sends back what it receives until its input ends.
//
//   transport_echo server <peer's port> <secret type> <cipher>    has keys from the start, and prints its port
//   transport_echo client <peer's port> <secret type> <cipher>    logs in; its only allowed cipher is the given one

#include <iostream>
#include <limits>
#include <string>

#include "client/net/udp_client.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {
namespace {

struct Settings {
    ZV_Endpoint_Both peer;
    Shared_Secret_Type secret_type;
    Protocol_Encryption_Cipher cipher;
};

// Answers through the source that a packet came from, with the same text or voice content, so the
// peer can compare it with what it sent.
class Echo : public SCBody {
public:
    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase* source, std::uint64_t) override {
        // Internal packets get no answer.
        if (packet.is_internal()) return;
        const std::string text = packet.getCommandData();
        // The answer keeps the kind of the packet: a command returns as a command and anything
        // else as a low command.
        if (packet.getType() == Packet_Type::COMMAND) {
            source->packetSend(std::make_unique<OutgoingCommandPacket>(packet.role(), text, test_client_id));
        } else {
            source->packetSend(std::make_unique<OutgoingCommandLowPacket>(packet.role(), text, test_client_id));
        }
    }

    void inPacket(IncomingVoicePacket packet, TransmissionReceiveBase* source, std::uint64_t) override {
        if (packet.role() == Role::client) {
            return source->packetSend(std::make_unique<OutgoingVoicePacket>(packet.content(), test_client_id));
        }
        // A server does not send voice under its own name. It relays the content with the talker's
        // id and the whisper flag, here to a list of one receiver.
        const Voice_Relay relay{.talker = packet.getVoiceDataFromClientID(), .whisper = packet.is_whisper()};
        source->relay_voice({packet.content(), relay}, {&test_client_id, 1});
    }

    void inPacket(IncomingVoiceWhisperPacket packet, TransmissionReceiveBase* source, std::uint64_t id) override {
        // A server handles a whisper as voice: the converted packet goes through the relay above,
        // which passes on its whisper flag.
        if (packet.role() == Role::server) return inPacket(IncomingVoicePacket(std::move(packet)), source, id);
        // The bytes of these ids differ from one another, so a wrong byte order would show at the
        // peer.
        const std::uint64_t channels[]{1, 0x0102030405060708};
        const std::uint16_t clients[]{0x0a0b};
        source->packetSend(
            std::make_unique<OutgoingVoiceWhisperPacket>(packet.content(), test_client_id, channels, clients));
    }
};

/// Goes through the engine's part of a login, with a secret that needs no agreement.
class Client_Echo : public Echo {
public:
    explicit Client_Echo(Shared_Secret_Type secret_type) : m_secret_type(secret_type) {}

    using Echo::inPacket;
    // Takes the two commands of the login for itself and leaves other commands to Echo. The using
    // declaration above is needed because this override would otherwise hide the voice overloads.
    void inPacket(IncomingCommandPacket packet, TransmissionReceiveBase* source, std::uint64_t id) override {
        // Valid because run_client, where this class is used, has a PacketHandler as its engine.
        auto& engine = static_cast<PacketHandler&>(*source);
        const std::string_view text = packet.getCommandData_string_view();
        // The text is a view, so the packet is moved away only in the branch that no longer reads
        // it.
        if (text.starts_with("initivexpand2 ")) {
            // The order matters: "clientek" is queued before the keys are agreed on, "clientinit"
            // after. Commands count as ready for encryption from the number that follows this
            // packet's.
            engine.set_init_done();
            engine.addOutPacket(OutgoingCommandPacket(Role::client, "clientek", 0));
            agree_on_keys(*engine.connection(), m_secret_type);
            engine.addOutPacket(OutgoingCommandPacket(Role::client, "clientinit", 0));
            engine.connection()->set_command_encryption_ready(packet.number_after());
        } else if (text.starts_with("initserver ")) {
            // From here on the client has its id, so "accepted" carries it, while the two commands
            // before were sent with 0.
            engine.acceptConnection({}, test_client_id, nullptr, true, true);
            engine.addOutPacket(OutgoingCommandPacket(Role::client, "accepted", test_client_id));
        } else {
            Echo::inPacket(std::move(packet), source, id);
        }
    }

private:
    Shared_Secret_Type m_secret_type;
};

void wait_for_end_of_input() {
    // The largest count means no limit, so this returns at the end of the input or on a read
    // error. It holds the main thread while the engine works on others.
    std::cin.ignore(std::numeric_limits<std::streamsize>::max());
}

// Sets up by hand what a login would bring about: the cipher, the keys, the point from which
// commands are encrypted, and the accepted client. This is done before udp.run(), so the first
// packet already finds a complete connection.
void run_server(const Settings& settings) {
    Plain_Udp_Server udp;
    // Declared before the engine, which refers to it, and so destroyed after it.
    Echo echo;
    Plain_Server engine(udp, echo);
    const auto socket = udp.bind(engine, "127.0.0.1");
    const auto connection = engine.add_connection({.peer = settings.peer, .socket = socket});
    connection->set_protocol_encryption_cipher(settings.cipher);
    agree_on_keys(*connection, settings.secret_type);
    connection->set_command_encryption_ready({1, 0});
    engine.acceptConnection(settings.peer, test_client_id, connection.get(), true, true);
    engine.insertTimerEvent();
    udp.run();
    // Printed once the server runs, so a peer that reads the port can send at once. std::endl also
    // flushes, without which a reader at a pipe might wait for good.
    std::cout << socket->local_endpoint().get_port() << std::endl;
    wait_for_end_of_input();
    udp.stop();
}

// Starts the login and leaves the rest to Client_Echo, which reacts to the server's commands. The
// network runs before the connection is created, and it is stopped before the engine and the
// handler are destroyed.
void run_client(const Settings& settings) {
    UDPClient udp(2, nullptr, nullptr);
    udp.run();
    Client_Echo echo(settings.secret_type);
    PacketHandler engine(udp, echo, 1);
    // at(0) throws if no socket was registered, so the program ends instead of trying to connect
    // without one.
    engine.createConnection(settings.peer, udp.registerClientPort(engine).at(0));
    engine.start_new_connection("clientinitiv", 41, {settings.cipher}, true);
    wait_for_end_of_input();
    udp.stop();
}

} // namespace
} // namespace com::zentravox::test

int main(int argc, char** argv) {
    using namespace com::zentravox;
    if (argc != 5) return 2;
    // The secret type and the cipher are given as the numbers of their enumerators. std::stoi
    // throws on text that does not start with a number.
    const test::Settings settings{*ZV_Endpoint_Both::parse("127.0.0.1", static_cast<std::uint16_t>(std::stoi(argv[2]))),
                                  static_cast<Shared_Secret_Type>(std::stoi(argv[3])),
                                  static_cast<Protocol_Encryption_Cipher>(std::stoi(argv[4]))};
    (std::string(argv[1]) == "server" ? test::run_server : test::run_client)(settings);
    // Comes after the run function has returned, when its engine and connections are gone.
    TimerThread::terminate();
}
