/*
 * Checks how a handler turns the server's commands into events for the application and into
 * changes of its own picture. Commands go in as raw text, and the events come out as text lines
 * that are compared in order. Two tables hold most cases. The first runs on one connection, so its
 * cases build on each other; the second needs a new connection for each case, because each one
 * ends it.
 */
#include "connection_fixture.hpp"

namespace com::zentravox::test {
namespace {

using Notifications = Connection_Fixture;

// The events must match in number and order; an empty list means that the command is accepted
// without telling the application.
struct Case {
    std::string command;
    Lines events;
};

TEST_F(Notifications, TheFirstChannelListGoesOnTopAndLaterOnesInTheirOrder) {
    log_in();
    // The event is passed on although channel 4 is not known yet.
    EXPECT_THAT(tell("notifychannelpasswordchanged cid=4"), ElementsAre("ChannelPasswordChanged 4"));
    EXPECT_THAT(tell("channellist cid=4 cpid=0 channel_name=A channel_order=9|cid=5 cpid=4 channel_name=B"),
                ElementsAre("NewChannel 4 0", "NewChannel 5 4", "ConnectStatusChange 3 0"));
    EXPECT_THAT(tell("channellist cid=6 cpid=0 channel_name=C channel_order=4"), ElementsAre("NewChannel 6 0"));
    // Channel 4 named 9 as its order, a channel that does not exist, but as the start of the first
    // list it is put on top with order 0. Channel 6 came later and keeps its order of 4, so the
    // joined text is "04".
    EXPECT_EQ(of_channel(4, CHANNEL_ORDER) + of_channel(6, CHANNEL_ORDER), "04");

    tell("notifycliententerview ctid=5 clid=7 client_nickname=me");
    EXPECT_THAT(tell("channellistfinished"), ElementsAre("ConnectStatusChange 4 0"));
    EXPECT_THAT(commands(), ElementsAre("servergetvariables"));
    // The text is the subscription flag 1 followed by the talk power 10. The own client's channel
    // counts as subscribed without a notice, and the talk power was not part of the command that
    // brought the client into view.
    EXPECT_EQ(of_channel(5, CHANNEL_FLAG_ARE_SUBSCRIBED) + of_client(7, CLIENT_TALK_POWER), "110");
}

TEST_F(Notifications, EachReachesItsCallback) {
    // Order matters: channel 4 is created, moved, edited and then deleted, and client 10 must
    // enter before it can be moved. The old channel in an event comes from the handler's picture
    // and not from the command: client 9 leaves with cfid=1 but is reported as leaving channel 2,
    // where the kick put it. A move by the client itself, with Bob as both invoker and client 8,
    // gives ClientMove, while a move by somebody else gives ClientMoveMoved. Command names are
    // case-sensitive, so the last entry is ignored.
    const Case cases[] = {
        {"notifychannelcreated cid=4 cpid=2 channel_name=New" + by_bob, {"NewChannelCreated 4 2 8 'Bob' 'B'"}},
        {"notifychannelmoved cid=4 cpid=1 order=3 invokerid=0 invokername=Server", {"ChannelMove 4 1 0 'Server' ''"}},
        {"notifychanneledited cid=4 reasonid=10 channel_topic=T" + by_bob, {"UpdateChannelEdited 4 8 'Bob' 'B'"}},
        {"notifychanneledited cid=4 reasonid=9 channel_description=D invokerid=8", {"UpdateChannel 4"}},
        {"notifychanneledited cid=4", {"UpdateChannel 4"}},
        {"notifychanneledited cid=99 reasonid=9", {}},
        {"notifychanneldescriptionchanged cid=4", {"ChannelDescriptionUpdate 4"}},
        {"notifychanneldeleted" + by_bob + " cid=4|cid=3", {"DelChannel 4 8 'Bob' 'B'", "DelChannel 3 8 'Bob' 'B'"}},
        {"notifychannelsubscribed cid=99|cid=2", {"ChannelSubscribe 2", "ChannelSubscribeFinished"}},

        {"notifycliententerview ctid=2 reasonid=2 clid=10 client_nickname=Dan", {"ClientMoveSubscription 10 0 2 0"}},
        {"notifyclientmoved ctid=2 reasonid=1 clid=8" + by_bob, {"ClientMove 8 1 2 1 ''"}},
        {"notifyclientmoved ctid=1 reasonid=1" + by_bob + " clid=9|clid=10",
         {"ClientMoveMoved 9 2 1 1 8 'Bob' 'B' ''", "ClientMoveMoved 10 2 1 1 8 'Bob' 'B' ''"}},
        {"notifyclientmoved ctid=2 reasonid=4 reasonmsg=out clid=9" + by_bob,
         {"ClientKickFromChannel 9 1 2 1 8 'Bob' 'B' 'out'"}},
        {"notifyclientleftview cfid=1 ctid=0 reasonid=3 reasonmsg=lost clid=9", {"ClientMoveTimeout 9 2 0 2 'lost'"}},
        {"notifyclientleftview cfid=1 ctid=0 reasonid=6 reasonmsg bantime=5 clid=10" + by_bob, {}},
        {"notifyclientupdated clid=8 client_nickname=Robert", {"UpdateClient 8 0 '' ''"}},
        {"notifyclientupdated clid=7 client_away=1" + by_bob, {"UpdateClient 7 8 'Bob' 'B'"}},
        {"notifyclientids cluid=U clid=8 name=a|clid=9 name=b",
         {"ClientIDs 'U' 8 'a'", "ClientIDs 'U' 9 'b'", "ClientIDsFinished"}},
        {"notifyclientpoke msg=hey" + by_bob, {}},

        {"notifyserveredited virtualserver_name=Renamed" + by_bob, {"ServerEdited 8 'Bob' 'B'"}},
        {"notifyserverupdated virtualserver_upload_quota=1048576", {"ServerUpdated"}},
        {R"(notifytextmessage targetmode=1 msg=a\sb target=7)" + by_bob, {"TextMessage 1 7 8 'Bob' 'B' 'a b'"}},
        {"notifytextmessage targetmode=2 msg=c target=7" + by_bob, {"TextMessage 2 0 8 'Bob' 'B' 'c'"}},
        {"notifychatlogintoken token=t", {"ChatLoginToken 't'"}},
        {"notifyauthenticationtoken token=u", {"AuthenticationToken 'u'"}},

        {"error id=0 msg=ok return_code=_mine", {"ServerError 'ok' 0 '_mine' null"}},
        {"error id=256 msg=what", {}},
        {"error id=2568 msg=no failed_permid=4", {}},
        {"error id=2568 msg=no failed_permid=4 extra_msg=why", {"ServerError 'no' 2568 null 'why'"}},

        {"notifyfilelist cid=1 path=/ return_code=r name=a size=2 datetime=3 type=257 incompletesize=1|"
         "name=d size=0 datetime=4 type=0",
         {"FileList 1 '/' 'a' 2 3 1 1 'r'", "FileList 1 '/' 'd' 0 4 0 0 'r'"}},
        {"notifyfilelistfinished cid=1 path=/", {"FileListFinished 1 '/'"}},
        {"notifyfileinfo cid=1 name=a size=2 datetime=3", {"FileInfo 1 'a' 2 3"}},

        {"NotifyTextMessage targetmode=3 msg=unknown" + by_bob, {}},
    };
    establish();
    // The command is printed on a mismatch, since one wrong case can also upset those after it.
    for (const auto& [command, expected] : cases) EXPECT_EQ(tell(command), expected) << command;

    // Over the whole table the handler sends a single command of its own.
    EXPECT_THAT(commands(), ElementsAre("servergetvariables"));
    EXPECT_EQ(of_server(VIRTUALSERVER_NAME) + of_server(VIRTUALSERVER_UPLOAD_QUOTA), "Renamed1048576");
    EXPECT_EQ(of_client(8, CLIENT_NICKNAME), "Robert");
    // Client 10 left by a ban that raised no event, yet it is gone from the handler's picture.
    EXPECT_EQ(of_client(10, CLIENT_NICKNAME), "invalid clientID");
    EXPECT_EQ(of_channel(3, CHANNEL_NAME), "invalid channelID");
}

TEST_F(Notifications, SomeEndTheConnection) {
    // Client 7 is the own client, so its leaving ends the connection. The text stops at
    // "reasonid=" for each case to add its number and, if needed, further parameters.
    const std::string leaving = "notifyclientleftview cfid=1 ctid=0 reasonmsg=m clid=7 reasonid=";
    // Entries of a list take effect one by one and are not undone: for 8|99|9 client 8 is reported
    // as gone, the unknown 99 ends the connection and client 9 is never reached. Likewise client 8
    // gets no event when the own client leaves before it. An event may also precede the check that
    // fails: DelChannel 2 is reported although channel 2 still holds client 9, which then ends the
    // connection.
    const Case cases[] = {
        {leaving + "8", {"ClientMove 7 1 0 2 'm'", ended()}},
        {leaving + "3|clid=8", {"ClientMoveTimeout 7 1 0 2 'm'", ended(Error::connection_lost)}},
        {leaving + "5" + by_bob, {"ClientKickFromServer 7 1 0 2 8 'Bob' 'B' 'm'", ended()}},
        {leaving + "11", {"ClientMove 7 1 0 2 'm'", "ServerStop 'm'", ended(Error::server_is_shutting_down)}},
        {leaving + "7", {ended(Error::invalid_parameter)}},
        {"notifyclientleftview cfid=1 clid=8|clid=99|clid=9",
         {"ClientMove 8 1 0 2 ''", ended(Error::invalid_client_id)}},
        {"notifyclientleftview cfid=1 reasonid=8 clid=8", {ended(Error::parameter_not_found)}},
        {"notifycliententerview ctid=1 clid=8", {ended(Error::invalid_client_id)}},
        {"notifycliententerview cfid=99 ctid=1 clid=10", {ended(Error::invalid_channel_id)}},
        {"notifyclientmoved ctid=99 clid=8", {ended(Error::invalid_channel_id)}},
        {"notifyclientmoved ctid=0 clid=7", {ended(Error::invalid_channel_id)}},
        {"notifyclientupdated clid=99", {ended(Error::invalid_client_id)}},
        {"notifyclientpoke" + by_bob, {ended(Error::parameter_not_found)}},
        {"setwhisperlist cidc=2 clidc=1 id=1|id=2", {ended(Error::invalid_parameter)}},

        {"notifychannelcreated cid=4 cpid=99 channel_name=New" + by_bob, {ended(Error::invalid_channel_id)}},
        {"notifychanneledited cid=2 channel_name=Lobby", {ended(Error::undefined_error)}},
        {"notifychanneledited cid=2 reasonid=10 invokerid=8 invokername=Bob", {ended(Error::parameter_not_found)}},
        {"notifychanneldeleted" + by_bob + " cid=2|cid=3",
         {"DelChannel 2 8 'Bob' 'B'", ended(Error::channel_not_empty)}},
        {"notifychannelmoved cid=x", {ended(Error::convert_error)}},
        {"notifychannelsubscribed cid=2|cid=3 es=x", {"ChannelSubscribe 2", ended(Error::convert_error)}},

        {"notifytextmessage targetmode=1 msg=a" + by_bob, {ended(Error::parameter_not_found)}},
        {"error id=0 msg=ok return_code=__1", {ended(Error::invalid_parameter)}},
        {"error id=0 msg=ok return_code=__x_", {ended(Error::invalid_parameter)}},
        {"notifystartupload clientftfid=1", {ended(Error::undefined_error)}},
        {" ", {ended(Error::invalid_parameter)}},
    };
    for (const auto& [command, expected] : cases) {
        // The case before has ended its connection, so each one starts from the same fresh tree.
        establish();
        inject(command);
        EXPECT_EQ(events(), expected) << command;
        // Besides telling the application, the handler must have let go of the connection itself.
        EXPECT_EQ(handler->getPacketHandler().connection(), nullptr);
    }
    EXPECT_TRUE(log.contains("Error while parsing packet: parameter not found"));
}

TEST_F(Notifications, AServerCannotSpeakForThePacketEngine) {
    establish();
    // The same command ends the connection when the rig injects it, as lose_connection() does.
    // Here it arrives the way a server's packet would and must have no effect.
    handler->inPacket(IncomingQueryPacket(Role::client, "dummy_connectionlost", 1, {}, 0), nullptr, 0);
    EXPECT_THAT(events(), IsEmpty());
}

TEST_F(Notifications, UnsubscribingTakesAllButTheOwnClientOutOfView) {
    establish();
    // The unknown channel 99 is passed over without an event or an error, and the closing event
    // comes once for the whole list.
    EXPECT_THAT(tell("notifychannelunsubscribed cid=1|cid=99|cid=2"),
                ElementsAre("ChannelUnsubscribe 1", "ChannelUnsubscribe 2", "ChannelUnsubscribeFinished"));
    std::vector<ClientID> clients;
    EXPECT_EQ(handler->getClientIDList(clients), Error::ok);
    // Channel 1 held clients 7 and 8 and channel 2 held client 9. The own client stays even though
    // its channel is no longer subscribed.
    EXPECT_THAT(clients, ElementsAre(7));
}

} // namespace
} // namespace com::zentravox::test
