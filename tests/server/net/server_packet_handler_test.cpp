/*
 * Takes server connections from the key agreement through clientinit to acceptance or refusal, and
 * on through silence, a change of address and removal. The tests play both sides through the rig:
 * tick() moves time on, pump() lets traffic through, and taking from udp without pumping counts as
 * loss. A login is an object of its own beside its connection, so several tests keep one and use
 * it after the connection has changed or ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/server_net/login_rig.hpp"

namespace com::zentravox::server::net {
namespace {

using namespace std::chrono_literals;
using test::Rig_Client;
using testing::ElementsAre;
using testing::IsEmpty;

struct Server_Connections : testing::Test, test::Login_Rig {
    /// As when a client is kicked. The command's first transmission is lost.
    void say_last_word(std::uint16_t client_id) {
        auto last = std::make_unique<OutgoingCommandPacket>(Role::server, "bye", client_id);
        last->makeFinalPacket();
        server.packetSend(std::move(last));
        udp.take();
    }

    // Each round counts for 10 ms, so 2 s make 200 of them. Without connected, all that the server
    // sends is thrown away and no acknowledgement can come back.
    void run_for(std::chrono::milliseconds time, bool connected = true) {
        for (; time > 0ms; time -= 10ms) {
            tick();
            connected ? pump() : void(udp.take());
        }
    }
};

TEST_F(Server_Connections, AnAcceptedConnectionCarriesCommandsAndVoice) {
    Rig_Client& client = agree_on_keys();
    const auto login = send_clientinit(client);
    ASSERT_TRUE(login && login->awaits_login());
    EXPECT_EQ(login->endpoint(), client.address);
    EXPECT_EQ(login->getPublicKey(), client_identity.getPublicKey());

    ASSERT_EQ(login->acceptConnection(7, {}), Error::ok);
    EXPECT_FALSE(login->awaits_login());
    EXPECT_EQ(owner.pending, 0);
    EXPECT_EQ(server.getConnectionSoftly(7, {}), connection_at(client.address));
    send(client, "hello");
    EXPECT_THAT(sink.commands.take(), ElementsAre("hello"));

    Rig_Client& listener = log_in(8);
    const std::uint16_t receivers[]{9, 8};
    // Just the 60 byte voice is heard below. The 600 byte one is dropped and must not take its
    // successor with it, nor may receiver 9, for whom no login was made, keep the voice from 8.
    for (const std::size_t size : {600U, 60U}) {
        server.relay_voice({{.data = Bytes(size), .codec = 4}, Voice_Relay{7}}, receivers);
    }
    pump();
    const auto heard = listener.sink.voices.take();
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0].getVoiceDataSize(), 60U);
    EXPECT_EQ(heard[0].getVoiceDataFromClientID(), 7);

    tick(1s);
    EXPECT_GT(server.traffic_totals().sent.bytes, server.traffic_totals().sent.packets);
    EXPECT_TRUE(server.connection_info(7, 0xFFF).report_missing);
    server.onRemoveConnection_clid(7);
    EXPECT_EQ(server.connection_info(7, 0xFFF).error, Error::invalid_client_id);
    EXPECT_FALSE(connection_at(client.address));
    // The count fell to 0 on acceptance and must not fall again when the accepted connection goes.
    EXPECT_EQ(owner.pending, 0);
}

TEST_F(Server_Connections, AClientinitFromBeforeTheKeysNeverCounts) {
    Rig_Client& client = connect();
    const auto login = send_clientinit(client);
    send(client, client.clientek(client_identity));
    ASSERT_EQ(connection_at(client.address)->login_state(), Login_State::keys_set);
    EXPECT_FALSE(login->awaits_login());
}

TEST_F(Server_Connections, AnythingButTheLoginEndsAPendingConnection) {
    // "clientinit " has 11 characters, so the whole command has 4096 - 13 = 4083. That length is
    // still taken as a login, while one more character ends the connection.
    const std::string longest = "clientinit " + std::string(4096 - 13 - 11, 'x');
    for (const std::string& command :
         {std::string("whoami"), std::string("dummy_connectfailed"), std::string(" dummy_connectfailed"),
          std::string("    "), std::string("clientek ek=A proof=A"), longest + "x"}) {
        Rig_Client& client = connect();
        send(client, command);
        EXPECT_FALSE(connection_at(client.address)) << command;
    }
    EXPECT_EQ(owner.pending, 0);
    EXPECT_THAT(sink.commands.take(), IsEmpty());
    // The logins are taken here for the first time, so a single one also shows that no command
    // from the loop was handed over as a login.
    send(connect(), longest);
    EXPECT_EQ(owner.logins.take().size(), 1U);
}

TEST_F(Server_Connections, ASecondClientinitEndsAPendingConnection) {
    Rig_Client& client = agree_on_keys();
    const auto login = send_clientinit(client);
    EXPECT_FALSE(send_clientinit(client));
    EXPECT_FALSE(connection_at(client.address));
    EXPECT_EQ(login->acceptConnection(7, {}), Error::connection_lost);
}

TEST_F(Server_Connections, ABadCommandThatTheAcceptanceOvertakesLeavesNoClientWithoutAConnection) {
    // The using declaration makes the method accessible here. The member pointer still belongs to
    // PacketHandler_Base, so it can be applied to server, which is no Worker.
    struct Worker : PacketHandler_Base {
        using PacketHandler_Base::handleResendingPacketOnUnacceptedConnection;
    };
    const auto connection = connection_at(log_in(7).address);
    (server.*&Worker::handleResendingPacketOnUnacceptedConnection)(
        connection, IncomingQueryPacket(Role::server, "whoami", 1, connection->getRemoteEndpoint(), 0));
    EXPECT_EQ(server.getConnectionSoftly(7, {}), connection);
    EXPECT_FALSE(connection->isDead());
}

TEST_F(Server_Connections, AConnectionThatIsBeingGivenUpIsNotAccepted) {
    const auto login = send_clientinit(agree_on_keys());
    connection_at(login->endpoint())->set_dead();
    EXPECT_EQ(login->acceptConnection(7, {}), Error::connection_lost);
    EXPECT_EQ(server.accepted_connection_count(), 0U);
}

TEST_F(Server_Connections, APendingConnectionEndsAfterTenSilentSeconds) {
    const auto pending = connect().address;
    const auto accepted = log_in(7).address;
    // 9999 ms and 2 ms make 10001, so the two checks stand on either side of the ten second limit.
    tick(9999ms);
    EXPECT_TRUE(connection_at(pending));
    tick(2ms);
    EXPECT_FALSE(connection_at(pending));
    EXPECT_THAT(sink.notices.take(), ElementsAre("dummy_connectfailed status=1797"));
    EXPECT_EQ(owner.pending, 0);
    // The accepted connection was just as silent. It is no longer found by its address, but it
    // lives on under its id.
    EXPECT_FALSE(connection_at(accepted));
    EXPECT_FALSE(server.getConnectionSoftly(7, {})->isDead());
}

TEST_F(Server_Connections, ARefusalIsAnsweredAsItsCodeDemands) {
    // After two seconds the client must have received exactly the answers, and stays tells whether
    // its connection is still there. The 12 in the second result comes back as failed_permid=12;
    // the first result has no such number and its answer no such field.
    const struct {
        Login_Result result;
        std::vector<std::string> answers;
        bool stays;
    } cases[]{
        {{Error::from_code(519)}, {R"(error id=519 msg=could\snot\svalidate\sclient\sidentity)"}, false},
        {{Error::connection_lost, 12}, {R"(error id=1793 msg=Connection\slost failed_permid=12)"}, false},
        {{Error::ok_0x0003}, {}, false},
        {{Error::ok_0x0004}, {}, false},
        {{Error::server_got_an_invalid_status_for_this_operation}, {}, true},
    };
    for (const auto& [result, answers, stays] : cases) {
        SCOPED_TRACE(result.error);
        Rig_Client& client = agree_on_keys();
        send_clientinit(client)->finish(result);
        // The first transmission of an answer is lost, so what the client reads has come from a
        // resend.
        udp.take();
        run_for(2s);
        EXPECT_EQ(client.sink.commands.take(), answers);
        EXPECT_EQ(connection_at(client.address) != nullptr, stays);
    }
}

TEST_F(Server_Connections, NeitherATakenIdNorAVanishedConnectionIsAccepted) {
    const test::Log_Capture log;
    log_in(7);
    const auto holder = server.getConnectionSoftly(7, {});
    const auto login = send_clientinit(agree_on_keys());
    EXPECT_EQ(login->acceptConnection(7, {}), Error::connection_lost);
    EXPECT_TRUE(log.contains("Client trying to use already in use clientID"));
    EXPECT_TRUE(log.contains("Accepted Connection(7)"));

    server.removeConnection(login->endpoint());
    tick_limiter(2 * PacketLimiter::ticks_per_window);
    // The successor has the address that the old login was made for. Neither accepting nor
    // refusing through that login may touch it, as a login belongs to its connection and not to an
    // address.
    const auto successor = connect(login->endpoint()).address;
    EXPECT_EQ(login->acceptConnection(8, {}), Error::connection_lost);
    login->finish({Error::connection_lost});
    EXPECT_TRUE(connection_at(successor));
    EXPECT_EQ(server.getConnectionSoftly(7, {}), holder);
}

TEST_F(Server_Connections, AConnectionOutlivesItsClientUntilItsLastWordArrivesOrIsGivenUp) {
    for (const bool connected : {true, false}) {
        Rig_Client& client = log_in(7);
        say_last_word(7);
        server.onRemoveConnection_clid(7);
        // The owner has let the client go, but the connection still counts until the last command
        // is acknowledged, here within 2 s, or given up, here within 7 s.
        EXPECT_EQ(server.accepted_connection_count(), 1U);
        run_for(connected ? 2s : 7s, connected);
        EXPECT_EQ(client.sink.commands.take().size(), connected ? 1U : 0U);
        EXPECT_EQ(server.accepted_connection_count(), 0U);
    }
}

TEST_F(Server_Connections, AnOwnerThatKeepsItsClientAfterTheLastWordIsToldOfTheEnd) {
    log_in(7);
    // Unlike in the test above, onRemoveConnection_clid is not called, so the handler must end the
    // connection by itself and report it.
    say_last_word(7);
    run_for(7s);
    EXPECT_THAT(sink.notices.take(), ElementsAre("dummy_connectionlost immediate=1"));
    EXPECT_EQ(server.accepted_connection_count(), 0U);
}

TEST_F(Server_Connections, ALeavingConnectionGivesWayToANewLoginWithItsAddressOrItsId) {
    for (const auto age : {0s, 11s}) {
        for (const bool same_address : {true, false}) {
            const auto address = log_in(7).address;
            const auto leaver = server.getConnectionSoftly(7, {});
            // With the client gone nobody acknowledges the last word, so the connection is still
            // leaving when the new login arrives.
            clients.clear();
            tick(age);
            tick_limiter(2 * PacketLimiter::ticks_per_window);
            say_last_word(7);
            server.onRemoveConnection_clid(7);

            // The new login claims either the old address under id 8 or id 7 from elsewhere. One
            // claim is enough to end the leaver.
            same_address ? log_in(8, address) : log_in(7);
            EXPECT_TRUE(leaver->isDead());
            EXPECT_EQ(server.accepted_connection_count(), 1U);
            server.removeConnection(same_address ? 8 : 7);
        }
    }
}

TEST_F(Server_Connections, OnlyAPacketWithTheConnectionsOwnKeysMovesIt) {
    Rig_Client& client = log_in(7);
    const auto connection = server.getConnectionSoftly(7, {});
    const auto stranger = new_address();
    tick(11s);
    for (const bool in_clear : {false, true}) {
        OutgoingAckPacket forged(Role::client, 0, 7, in_clear);
        forged.setPacketID(9);
        // These keys are made from the cipher alone, so having them proves nothing about the
        // sender.
        if (!in_clear) forged.encrypt(packet::Key_And_Nonce::pre_exchange(Protocol_Encryption_Cipher::AES_128));
        receive(to_bytes(forged.getPacketData()), stranger);
        EXPECT_EQ(connection->getRemoteEndpoint(), client.address);
    }
    client.send("hello");
    receive(client.sent.take().at(0).bytes, stranger);
    EXPECT_EQ(connection->getRemoteEndpoint(), stranger);
}

TEST_F(Server_Connections, VoiceWithoutRoomForItsLatencyByteIsDropped) {
    const test::Log_Capture log;
    Rig_Client& client = log_in(7);
    client.engine.addOutPacket_con(*client.connection, OutgoingPingPacket(Role::client, 7, true));
    const Bytes ping = client.sent.take().at(0).bytes;
    // Turns a copy of the ping into a voice packet by overwriting the byte for type and flags. The
    // size must be at least 16, or index 15 lies outside the datagram. Taking the voices empties
    // the mailbox, so each call reports on its own datagram.
    const auto arrives = [&](std::uint8_t type_and_flags, std::size_t size) {
        Bytes datagram = ping;
        datagram.resize(size);
        datagram[12] = type_and_flags;
        datagram[15] = 4;
        receive(datagram, client.address);
        return !sink.voices.take().empty();
    };
    // Each pair lies on either side of a limit: 17 bytes for 0xC0, 19 for 0xC1 and 26 for 0xA1.
    EXPECT_FALSE(arrives(0xC0, 16));
    EXPECT_TRUE(arrives(0xC0, 17));
    EXPECT_FALSE(arrives(0xC1, 18));
    EXPECT_TRUE(arrives(0xC1, 19));
    EXPECT_FALSE(arrives(0xA1, 25));
    EXPECT_TRUE(arrives(0xA1, 26));
    EXPECT_TRUE(log.contains("Invalid Voice Packet received, dropping"));
}

} // namespace
} // namespace com::zentravox::server::net
