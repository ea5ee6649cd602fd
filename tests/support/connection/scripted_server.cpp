#include "support/connection/scripted_server.hpp"

#include <utility>

#include "common/commands/parameter_parser.hpp"
#include "server/keys/server_keys.hpp"

namespace com::zentravox::test {
namespace {

constexpr Cipher_Set both_ciphers =
    cipher_bit(Protocol_Encryption_Cipher::AES_128) | cipher_bit(Protocol_Encryption_Cipher::AES_256);

} // namespace

Scripted_Server::Scripted_Server(const Clock& clock)
    : engine(sent, received, clock), identity(RandomNumberTSPWrapper::getRandomNumber()), m_agreement(clock, {}) {
    m_agreement.store().set_credentials(identity, server::keys::server_certificate());
    m_agreement.allow_ciphers(both_ciphers);
    received.on_command = [this](const IncomingCommandPacket& packet) { finish_key_agreement(packet); };
}

void Scripted_Server::receive(Bytes datagram) {
    const IncomingINITPacket request(Role::server, datagram, m_client);
    if (request.isValid()) return answer(request);
    engine.inPacket(IncomingPacket(Role::server, std::move(datagram), m_client));
}

void Scripted_Server::answer(const IncomingINITPacket& request) {
    if (request.getCommand() == Init_Step::get_cookie) {
        Bytes cookie(init::cookie_size);
        Byte_Writer(cookie).byte(init::cipher_offer_marker).big_endian(both_ciphers);
        engine.addOutINITPacket({Role::server, Init_Step::set_cookie, cookie}, m_client);
    } else if (request.getCommand() == Init_Step::get_puzzle) {
        Bytes puzzle(init::puzzle_size);
        puzzle[2 * init::puzzle_number_size - 1] = 3; // The modulus, which must be odd.
        engine.addOutINITPacket({Role::server, Init_Step::set_puzzle, puzzle}, m_client);
    } else {
        if (m_connection) engine.removeConnection(*m_connection);
        m_connection = engine.add_connection(m_client);
        std::string offer;
        if (!m_agreement.begin(*m_connection, ParameterParser(text_of(request.getConnectData())), offer)) send(offer);
    }
}

void Scripted_Server::finish_key_agreement(const IncomingCommandPacket& packet) {
    if (m_connection->isCryptoInitComplete()) return;
    const ParameterParser command(packet.getCommandData_string_view());
    if (command.command_name() == "clientek") {
        m_agreement.processClientEK(*m_connection, command, packet.number_after());
    } else {
        m_agreement.processClientIVXAlpha(*m_connection, command, packet.number_after());
    }
    received.commands.take();
}

void Scripted_Server::send(std::string_view command) {
    engine.addOutPacket_con(*m_connection, OutgoingCommandPacket(Role::server, command, m_connection->getClientID()));
}

void Scripted_Server::accept() {
    engine.acceptConnection(m_client.peer, test_client_id, m_connection.get(), true, true);
}

} // namespace com::zentravox::test
