/*
 * Checks what a handler answers from its own picture of the server: the channel tree, the clients
 * and the connection figures. A test logs in, feeds notifications with tell() and then asks the
 * getters, whose results and refusals both come back as text. Time moves only when a test advances
 * the clock or runs the rig for a while, so elapsed times can be compared exactly.
 */
#include "connection_fixture.hpp"

namespace com::zentravox::test {
namespace {

struct Mirror : Connection_Fixture {
    std::string empty_for(ChannelID channel) {
        return text_from<int>([&](int& seconds) { return handler->getChannelEmptySecs(channel, seconds); });
    }

    // The value type is fixed here because the getter's type shows in the text and in what it
    // accepts: the same index may be readable as an integer, a double or a string, or be refused
    // for one of them.
    std::string count(ClientID client, std::size_t index) {
        return text_from<std::uint64_t>(
            [&](auto& to) { return handler->getConnectionVariableAsUInt64(client, index, to); });
    }
    std::string real(ClientID client, std::size_t index) {
        return text_from<double>([&](auto& to) { return handler->getConnectionVariableAsDouble(client, index, to); });
    }
    std::string text(ClientID client, std::size_t index) {
        return text_from([&](auto& to) { return handler->getConnectionVariableAsString(client, index, to); });
    }
};

TEST_F(Mirror, TellsHowChannelsAndClientsAreRelated) {
    std::vector<ChannelID> channels;
    std::vector<ClientID> clients;
    ChannelID parent = 0, of_carol = 0, by_path = 0;
    log_in();
    // After log_in() alone the lists are not complete, so queries are still refused. A client ID
    // of 0 is rejected before the connection is looked at, which is why it gets a different
    // message.
    EXPECT_EQ(handler->getChannelIDList(channels), Error::not_connected);
    EXPECT_EQ(of_client(8, CLIENT_IS_MUTED), "not connected");
    EXPECT_EQ(of_client(0, CLIENT_IS_MUTED), "invalid clientID");
    lose_connection();

    // The tree has the Lobby as channel 1 with clients 7 and 8, channel 3 (Nook) below it, and
    // channel 2 with client 9.
    establish();
    handler->getChannelIDList(channels);
    handler->getChannelClientIDList(1, clients);
    handler->getParentChannelOfChannel(3, parent);
    handler->getChannelOfClient(9, of_carol);
    handler->getChannelIDfromPath("Lobby/Nook", by_path);
    EXPECT_THAT(channels, testing::UnorderedElementsAre(1, 2, 3));
    EXPECT_THAT(clients, ElementsAre(7, 8));
    EXPECT_EQ(std::tuple(parent, of_carol, by_path), std::tuple(1, 2, 3));
    // An unknown client counts as not talking instead of giving an error, unlike its nickname,
    // which would be refused.
    EXPECT_EQ(of_client(99, CLIENT_FLAG_TALKING), "0");
    int number = 0;
    EXPECT_EQ(handler->getClientVariableAsInt(8, CLIENT_NICKNAME, number), Error::convert_error);
}

TEST_F(Mirror, AnIndexOutsideItsTableIsRefused) {
    establish();
    // Without a cached report, count() would fail with "no cached connection info" before it could
    // show that the index is refused.
    tell("notifyconnectioninfo clid=8");
    // The second value is the largest size_t, which would slip through a check that adds one to
    // the index or narrows it to a signed type.
    for (const std::size_t index : {std::size_t{97}, ~std::size_t{0}}) {
        EXPECT_THAT((Lines{own(index), of_client(8, index), of_channel(1, index), of_server(index), count(8, index)}),
                    testing::Each("invalid parameter"));
        float figure = 0;
        EXPECT_EQ(handler->getServerConnectionVariableAsFloat(index, figure), Error::invalid_parameter);
        EXPECT_EQ(handler->setClientSelfVariableAsInt(index, 1), Error::invalid_parameter);
        EXPECT_EQ(handler->setChannelVariableAsInt(1, index, 1), Error::invalid_parameter);
        EXPECT_EQ(handler->setServerVariableAsInt(1, index, 1), Error::invalid_parameter);
    }
}

TEST_F(Mirror, AClientsVariablesMayBeRequestedOnceASecond) {
    establish();
    EXPECT_EQ(handler->mayRequestClientVariables(8), Error::ok);
    EXPECT_EQ(handler->mayRequestClientVariables(8), Error::currently_not_possible);
    // The limit is kept for each client, so a request for client 9 passes while client 8 still has
    // to wait. One full second is enough to free client 8 again.
    EXPECT_EQ(handler->mayRequestClientVariables(9), Error::ok);
    clock.advance(1s);
    EXPECT_EQ(handler->mayRequestClientVariables(8), Error::ok);
}

TEST_F(Mirror, TheEmptyTimeNeedsTheWholeSubtreeInView) {
    establish();
    // Channel 1 is refused because its child, channel 3, is not subscribed yet. Once it is, the
    // answer changes to the clients that are in channel 1.
    EXPECT_EQ(empty_for(1), "client is not subscribed to the channel");
    tell("notifychannelsubscribed cid=3 es=2000000000");
    clock.advance(2500ms);
    // The seconds reported by the server go on counting locally: 2000000000 plus 2.5 s gives
    // 2000000002, with the fraction dropped.
    EXPECT_EQ(empty_for(3), "2000000002");
    EXPECT_EQ(empty_for(1), "channel not empty");
    lose_connection();

    establish(R"(initserver acn=me aclid=7 pv=8 client_talk_power=0 virtualserver_version=1\s[Build:\s1378804405])");
    // Channel 3 has had no subscription on this new connection, yet the answer names the version,
    // so that check comes first.
    EXPECT_EQ(empty_for(3), "server version is too old for command");
}

TEST_F(Mirror, AnotherClientsFiguresAreCompletedAndKeptUntilCleanedUp) {
    establish();
    EXPECT_EQ(count(8, CONNECTION_PING), "no cached connection info");
    handler->requestConnectionInfo(8, nullptr);
    EXPECT_THAT(commands(), ElementsAre("getconnectioninfo clid=8"));

    tell("notifyconnectioninfo clid=8 connection_idle_time=5 connection_bytes_sent_speech=1 connection_ping=20");
    EXPECT_THAT(tell("notifyconnectioninfo clid=8 connection_bytes_sent_keepalive=10 connection_bytes_sent_control=100 "
                     "connection_server2client_packetloss_total=0.5 connection_client2server_packetloss_total=0.25"),
                ElementsAre("ConnectionInfo 8"));
    // Reports add up: the 1 for speech comes from the first and the 10 and 100 from the second,
    // and the total of 111 is computed. The ping of 20 survives as well, but the idle time of 5
    // does not.
    EXPECT_EQ(count(8, CONNECTION_BYTES_SENT_TOTAL), "111");
    EXPECT_EQ(count(8, CONNECTION_IDLE_TIME), "0");
    EXPECT_EQ(real(8, CONNECTION_PING), "20");
    // The two directions combine as the chance that a packet is lost on either: 1 - (1 - 0.5) * (1
    // - 0.25) = 0.625.
    EXPECT_EQ(real(8, CONNECTION_PACKETLOSS_TOTAL), "0.625");
    EXPECT_EQ(text(8, CONNECTION_CLIENT_IP), "currently not possible");

    EXPECT_EQ(handler->cleanupCachedConnectionInfo(8), Error::ok);
    // The first call removed the report, so the second finds none, although client 8 is still in
    // view.
    EXPECT_EQ(handler->cleanupCachedConnectionInfo(8), Error::invalid_client_id);
}

TEST_F(Mirror, TheOwnFiguresComeFromTheTransportAndTheServersReport) {
    establish();
    EXPECT_EQ(text(0, CONNECTION_CLIENT_IP), "currently not possible");
    run_for(3s);
    tell(
        "notifyconnectioninfo clid=7 connection_client_ip=192.0.2.2 connection_client_port=50000 "
        "connection_idle_time=4 "
        "connection_client2server_packetloss_speech=0.5 connection_client2server_packetloss_keepalive=0 "
        "connection_client2server_packetloss_control=0 connection_client2server_packetloss_total=0.25");
    // Both 0 and the own ID 7 mean the own client here. Its address is known only from the
    // server's report, which is why it was not available before.
    EXPECT_EQ(text(7, CONNECTION_CLIENT_IP) + ':' + count(0, CONNECTION_CLIENT_PORT), "192.0.2.2:50000");
    EXPECT_EQ(text(0, CONNECTION_SERVER_IP) + ':' + count(0, CONNECTION_SERVER_PORT), "127.0.0.1:9");
    EXPECT_EQ(count(0, CONNECTION_CONNECTED_TIME), "3000");
    // Loss towards the server is taken from the report, while loss from the server is measured by
    // the own transport. The 3 s of running also give 3000 ms connected and three keepalive
    // packets.
    EXPECT_EQ(real(0, CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH), "0.5");
    EXPECT_EQ(real(0, CONNECTION_SERVER2CLIENT_PACKETLOSS_SPEECH), "0");
    EXPECT_EQ(count(0, CONNECTION_PACKETS_SENT_KEEPALIVE), "3");
    EXPECT_EQ(real(0, CONNECTION_PACKETS_SENT_TOTAL), count(0, CONNECTION_PACKETS_SENT_TOTAL));
    // Each figure has its own set of permitted types: the total of sent packets can be read as a
    // double, but the count for speech cannot.
    EXPECT_THAT((Lines{real(0, CONNECTION_PACKETS_SENT_SPEECH), count(0, CONNECTION_PACKETLOSS_TOTAL),
                       text(0, CONNECTION_PING)}),
                testing::Each("invalid parameter"));

    EXPECT_THAT(tell("notifyserverconnectioninfo connection_bytes_sent_total=9"), ElementsAre("ServerConnectionInfo"));
    std::uint64_t bytes = 0;
    handler->getServerConnectionVariableAsUInt64(CONNECTION_BYTES_SENT_TOTAL, bytes);
    EXPECT_EQ(bytes, 9U);
}

} // namespace
} // namespace com::zentravox::test
