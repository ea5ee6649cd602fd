/*
 * Drives a connection handler through the requests a host can make and compares the command lines
 * that reach the server. The fixture brings the connection to a stage with connect, log_in or
 * establish, tell feeds it a line from the server and returns the events the host got, and
 * commands returns what was sent since it was last called. Setters only collect changes, and an
 * update or create call flushes them. The flushes of the own client carry numbered return codes,
 * so the numbers expected later in a test depend on every flush before them. One plain test checks
 * the conversion of quota units without a connection.
 */
#include "client/connection/quota_units.hpp"
#include "connection_fixture.hpp"

namespace com::zentravox::test {
namespace {

using Requests = Connection_Fixture;

TEST_F(Requests, CarryTheHostsReturnCodeUnlessItIsReserved) {
    const ParameterBuilder command("ask");
    // A connection that has not logged in yet refuses commands on both channels, just as one that
    // was never begun.
    connect();
    EXPECT_EQ(handler->sendCommandPacket(command, nullptr), Error::not_connected);
    EXPECT_EQ(handler->sendCommandLowPacket(command, nullptr), Error::not_connected);
    handler->stopConnection("");

    log_in();
    // Two leading underscores are reserved, because the handler's own codes look like __1_ and a
    // host's code of that form could be taken for one. A single underscore passes, and the space
    // in it is escaped as \s.
    EXPECT_EQ(handler->sendCommandPacket(command, "__x"), Error::invalid_parameter);
    EXPECT_EQ(handler->sendCommandLowPacket(command, "__x"), Error::invalid_parameter);
    handler->sendCommandPacket(command, "_a b");
    // An empty code still adds the parameter with nothing after it; only a null one leaves it out.
    handler->sendCommandPacket(command, "");
    handler->sendRequestKick(std::vector<ClientID>{5, 6}, "go away", REASON_KICK_SERVER, "k");
    handler->updateSelfClientRecordingStatus(true);
    handler->sendCommandLowPacket(command, "low");
    EXPECT_THAT(commands(), ElementsAre(R"(ask return_code=_a\sb)", "ask return_code=",
                                        R"(clientkick reasonid=5 reasonmsg=go\saway clid=5|clid=6 return_code=k)",
                                        "clientupdate client_is_recording=1", "ask return_code=low"));
}

TEST_F(Requests, AreRefusedWhenLongerThanAServerTakes) {
    log_in();
    const std::size_t most = IncomingResendingPacket::largest_joined(Role::server);
    const auto command_of_size = [](std::size_t size) {
        ParameterBuilder command("a");
        // The frame "a b=" takes 4 characters, so size - 4 letters make the whole command exactly
        // size characters long.
        command.add("b", std::string(size - std::string_view("a b=").size(), 'x'));
        return command;
    };
    EXPECT_EQ(handler->sendCommandPacket(command_of_size(most + 1), nullptr), Error::invalid_parameter_size);
    EXPECT_EQ(handler->sendCommandLowPacket(command_of_size(most + 1), nullptr), Error::invalid_parameter_size);
    // The limit counts the return code too: " return_code=r" adds 14 characters to a command that
    // already fills it. With a null code the same command just fits.
    EXPECT_EQ(handler->sendCommandPacket(command_of_size(most), "r"), Error::invalid_parameter_size);
    EXPECT_EQ(handler->sendCommandPacket(command_of_size(most), nullptr), Error::ok);
    const Lines sent = commands();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent.front().size(), most);
    EXPECT_FALSE(log.contains("dead"));
}

TEST_F(Requests, AnUpdateSendsWhatHasChangedAndAgainAfterARefusal) {
    establish();
    // With nothing changed no command goes out and no number is used up, so the first real flush
    // below is still __1_.
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::ok_0x0003);
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 1);
    EXPECT_EQ(handler->updateSelfClient("mine"), Error::ok);
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::ok_0x0003);
    EXPECT_THAT(commands(), ElementsAre("clientupdate client_away=1 return_code=__1_mine"));
    // The handler takes its own prefix __1_ off again, and the host sees only the code it passed,
    // 'mine'.
    EXPECT_THAT(tell("error id=2568 msg=no return_code=__1_mine"), ElementsAre("ServerError 'no' 2568 'mine' null"));

    // After the refusal client_away=1 counts as unsent again and goes out without being set anew.
    // A null code leaves the bare number, __2_.
    handler->updateSelfClient(nullptr);
    EXPECT_THAT(commands(), ElementsAre("clientupdate client_away=1 return_code=__2_"));
    // A success is reported to the host only if it gave a code, so this reply is silent.
    EXPECT_THAT(tell("error id=0 msg=ok return_code=__2_"), IsEmpty());

    // A refusal goes back to what was confirmed, so undoing the refused change leaves nothing to send.
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 0);
    handler->updateSelfClient(nullptr);
    EXPECT_THAT(tell("error id=2568 msg=no return_code=__3_"), ElementsAre("ServerError 'no' 2568 null null"));
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 1);
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::ok_0x0003);
}

TEST_F(Requests, NicknameAndCommanderAreSentWhenSetEvenAfterAFailedFlush) {
    establish();
    handler->setClientSelfVariableAsUTF8String(CLIENT_NICKNAME, "me");
    handler->setClientSelfVariableAsInt(CLIENT_IS_CHANNEL_COMMANDER, 0);
    // The refused flush sends nothing but uses up number 1, so the next one carries __2_ and still
    // has both values.
    EXPECT_EQ(handler->updateSelfClient("__mine"), Error::invalid_parameter);
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::ok);
    EXPECT_THAT(commands(),
                ElementsAre("clientupdate client_nickname=me client_is_channel_commander=0 return_code=__2_"));
    // Number 1 never reached the server, so no request is waiting for this reply and the
    // connection ends with an error.
    EXPECT_THAT(tell("error id=0 msg=ok return_code=__1_"), ElementsAre(ended(Error::invalid_parameter)));
}

TEST_F(Requests, WhatTheServerDecidesIsNotSentBack) {
    establish();
    tell("notifyclientupdated clid=7 client_talk_request=5 client_is_talker=1 client_talk_power=20");
    // The three values are joined as text: "5", "1" and "20" give "5120".
    EXPECT_EQ(own(CLIENT_TALK_REQUEST) + own(CLIENT_IS_TALKER) + own(CLIENT_TALK_POWER), "5120");
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::ok_0x0003);
}

TEST_F(Requests, AChangeThatIsNotFlushedLeavesWithinTenSeconds) {
    establish();
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 1);
    // The setter alone starts the wait: after 9 s nothing has left, and at 10 s the change goes
    // out as if it had been flushed with a null code.
    run_for(9s);
    EXPECT_THAT(commands(), IsEmpty());
    run_for(1s);
    EXPECT_THAT(commands(), ElementsAre("clientupdate client_away=1 return_code=__1_"));
}

TEST_F(Requests, AChannelEditWaitsForItsOwnFlush) {
    EXPECT_EQ(handler->updateChannel(2, nullptr), Error::ok_0x0003);
    // The value is converted before the channel is looked at, so this fails without making channel
    // 1 the edited one.
    EXPECT_EQ(handler->setChannelVariableAsUTF8String(1, CHANNEL_CODEC, "x"), Error::convert_error);
    EXPECT_EQ(handler->setChannelVariableAsUTF8String(2, CHANNEL_NAME, "Hall"), Error::ok);
    EXPECT_EQ(handler->setChannelVariableAsUTF8String(2, CHANNEL_CODEC, "x"), Error::convert_error);
    EXPECT_EQ(handler->setChannelVariableAsInt(2, CHANNEL_CODEC_QUALITY, 3), Error::ok);
    // One channel is edited at a time. Channel 2 has an open edit, so a valid value for channel 1
    // is refused until that has been flushed.
    EXPECT_EQ(handler->setChannelVariableAsInt(1, CHANNEL_CODEC_QUALITY, 4), Error::invalid_channel_id);
    // The failed flush keeps the edit, which also lasts through establish below, where quality 3
    // is finally sent.
    EXPECT_EQ(handler->updateChannel(2, nullptr), Error::not_connected);

    establish();
    EXPECT_EQ(handler->updateChannel(1, nullptr), Error::invalid_channel_id);
    EXPECT_EQ(handler->createChannel(0, nullptr), Error::invalid_channel_id);
    EXPECT_EQ(handler->updateChannel(2, "e"), Error::ok);

    handler->setChannelVariableAsUInt64(2, CHANNEL_ORDER, 1);
    EXPECT_EQ(handler->updateChannel(2, nullptr), Error::ok_0x0003);
    // The setter may name a channel that does not exist; the flush is what refuses it.
    handler->setChannelVariableAsInt(99, CHANNEL_CODEC, 1);
    EXPECT_EQ(handler->updateChannel(99, nullptr), Error::invalid_channel_id);

    // Channel id 0 collects the values of a channel yet to be made, and createChannel then gives
    // its parent, here 1.
    handler->setChannelVariableAsUTF8String(0, CHANNEL_NAME, "New");
    EXPECT_EQ(handler->createChannel(1, nullptr), Error::ok);
    EXPECT_THAT(commands(), ElementsAre("channeledit cid=2 channel_codec_quality=3 return_code=e",
                                        "channelcreate cpid=1 channel_name=New"));
}

TEST_F(Requests, AServerEditSendsTheDifferenceInTheServersUnits) {
    establish("initserver acn=me aclid=7 pv=7 client_talk_power=0 virtualserver_id=1 virtualserver_name=Test");
    // Unlike a channel, a server with no open edit is refused rather than reported as unchanged.
    EXPECT_EQ(handler->updateServer(1, nullptr), Error::invalid_server_id);
    // Server 1 is the connected one and is already known to be called Test, so its name is left
    // out. Nothing is known of server 2, so its name is sent. The empty password goes out for
    // both, and the quota of 10 becomes 10 * 1048576 = 10485760 for protocol 7.
    for (const std::uint64_t id : {1, 2}) {
        handler->setServerVariableAsString(id, VIRTUALSERVER_NAME, "Test");
        handler->setServerVariableAsString(id, VIRTUALSERVER_PASSWORD, "");
        handler->setServerVariableAsUInt64(id, VIRTUALSERVER_UPLOAD_QUOTA, 10);
        // While one server is being edited another can be neither changed nor flushed, and these
        // two refusals leave the open edit as it is.
        EXPECT_EQ(handler->setServerVariableAsDouble(3, VIRTUALSERVER_TOTAL_PING, 1), Error::invalid_server_id);
        EXPECT_EQ(handler->updateServer(3, nullptr), Error::invalid_server_id);
        EXPECT_EQ(handler->updateServer(id, nullptr), Error::ok);
    }
    EXPECT_THAT(
        commands(),
        ElementsAre(
            "serveredit sid=1 virtualserver_upload_quota=10485760 virtualserver_password",
            "serveredit sid=2 virtualserver_name=Test virtualserver_password virtualserver_upload_quota=10485760"));
}

TEST(QuotaUnits, AreBytesForOldServers) {
    using Cases = std::initializer_list<std::pair<std::string, std::string>>;
    const std::string quota = "virtualserver_download_quota", most = "18446744073709551615";
    // Division by 1048576 rounds down, so 1048575 gives 0. The largest 64-bit number, also when
    // written as -1, maps to the largest 32-bit one. 4503599626321920 bytes are exactly 4294967295
    // units, but that result is kept for the largest number, so it is lowered to 4294967294. Text
    // that is no number passes unchanged.
    for (const auto& [bytes, mebibytes] : Cases{{"1048576", "1"},
                                                {"1048575", "0"},
                                                {most, "4294967295"},
                                                {"-1", "4294967295"},
                                                {"4503599626321920", "4294967294"},
                                                {"many", "many"}}) {
        EXPECT_EQ(client::incoming_server_transform(7)(quota, bytes).second, mebibytes);
    }
    // The way back multiplies: 4294967294 * 1048576 = 4503599625273344, while 4294967295 becomes
    // the largest 64-bit number instead of a product.
    for (const auto& [mebibytes, bytes] : Cases{{"0", "0"}, {"4294967295", most}, {"4294967294", "4503599625273344"}}) {
        EXPECT_EQ(client::outgoing_server_transform(-1)(quota, mebibytes).second, bytes);
    }
    // Properties other than quotas keep their value even for protocol 7, and from protocol 8 on
    // quotas are not converted either.
    EXPECT_EQ(client::incoming_server_transform(7)("virtualserver_created", most).second, most);
    EXPECT_EQ(client::outgoing_server_transform(8)(quota, "5").second, "5");
}

TEST_F(Requests, MutingNamesOnlyThoseForWhomItChangesSomething) {
    establish();
    // Client 7 is the own one and is skipped, and the repeated 8 is named once. The second call
    // finds 8 muted already and sends nothing, so two mute calls make one command.
    handler->set_clients_mute(true, std::vector<ClientID>{7, 8, 8, 9}, nullptr);
    handler->set_clients_mute(true, std::vector<ClientID>{8}, nullptr);
    EXPECT_THAT(events(), ElementsAre("UpdateClient 8 0 null null", "UpdateClient 9 0 null null"));
    EXPECT_EQ(of_client(8, CLIENT_IS_MUTED), "1");

    tell("notifymutedclientdisconnected clid=9");
    // Client 9 has disconnected and is no longer muted, so only 8 is left to name.
    handler->set_clients_mute(false, std::vector<ClientID>{8, 9}, nullptr);
    EXPECT_THAT(commands(), ElementsAre("clientmute clid=8|clid=9", "clientunmute clid=8"));
}

} // namespace
} // namespace com::zentravox::test
