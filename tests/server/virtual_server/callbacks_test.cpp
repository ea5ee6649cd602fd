/*
 * Checks that a running server stays consistent when its host refuses a request or acts on the
 * server from within a callback. Ann, Bob and Eve are clients 1, 2 and 3. A test sets the host's
 * answer or reaction first, sends a command or logs a client in, and then compares the server's
 * state, the host's events or the clients' messages, often in their exact order. The first part
 * runs the same three tests over a table of commands; the rest follow single callbacks through
 * logins, moves, texts and deletions.
 */
#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

struct Question {
    const char* callback;
    const char* command;
};

/// Each is sent by Ann in channel 1, while Bob is in channel 3.
constexpr Question questions[] = {
    {"clientUpdate", "clientupdate client_nickname=Anna"},
    {"clientKickFromChannel", "clientkick reasonid=4 clid=2"},
    {"clientKickFromServer", "clientkick reasonid=5 clid=2"},
    {"clientMove", "clientmove cid=2 clid=0"},
    {"clientMove", "clientmove cid=2 clid=2"},
    {"channelPasswordCheck", "clientmove cid=2 clid=0"},
    {"sendTextMessage", "sendtextmessage targetmode=1 target=2 msg=hi"},
    {"sendTextMessage", "sendtextmessage targetmode=2 msg=hi"},
    {"sendTextMessage", "sendtextmessage targetmode=3 msg=hi"},
    {"serverRequestConnectionInfo", "serverrequestconnectioninfo"},
    {"sendConnectionInfo", "getconnectioninfo clid=2"},
    {"clientCanGetChannelDescription", "channelgetdescription cid=2"},
    {"channelCreate", "channelcreate cpid=2 channel_name=Den"},
    {"channelEdit", "channeledit cid=2 channel_topic=news"},
    {"channelMove", "channelmove cid=3 cpid=5"},
    {"channelDelete", "channeldelete cid=4"},
    {"channelDelete", "channeldelete cid=2 force=1"},
    {"channelSubscribe", "channelsubscribe cid=3"},
};

class Asking : public Running_Server, public testing::WithParamInterface<Question> {
protected:
    // Eve subscribes to all channels, so she would see a change that Ann or Bob cannot. forget()
    // then drops what this preparation caused.
    Asking() {
        bob.send("clientmove cid=3 clid=0");
        eve.send("channelsubscribeall");
        forget();
    }
};

TEST_P(Asking, ARefusalChangesNothingAndNotifiesNobody) {
    const std::string before = state();
    host.answer(GetParam().callback, Error::insufficient_client_permissions);
    EXPECT_EQ(ann.send(GetParam().command), Error::insufficient_client_permissions);
    EXPECT_EQ(state(), before);
    EXPECT_THAT(host.events, IsEmpty());
    for (Test_Client& client : network.clients) EXPECT_THAT(client.take(), IsEmpty());

    // The same command now succeeds, which shows that the callback's answer was what stopped it.
    host.reactions.clear();
    EXPECT_EQ(ann.send(GetParam().command), Error::ok);
}

TEST_P(Asking, AnInvokerKickedMeanwhileGetsNothingDone) {
    std::string after_kick;
    host.once(GetParam().callback, [&] {
        server->kickClientFromServer(std::array{ann.id}, "", false);
        // Taken right after the kick, so that the kick's own effects are not counted and whatever
        // the command still did would show.
        after_kick = state();
    });
    EXPECT_EQ(ann.send(GetParam().command), Error::invalid_client_id);
    EXPECT_EQ(state(), after_kick);
}

TEST_P(Asking, TheHostMayRemoveWhatIsAskedAbout) {
    host.once(GetParam().callback, [&] {
        server->kickClientFromServer(std::array{bob.id}, "", false);
        server->deleteChannel(2, true);
    });
    // The outcome depends on the command: a move to channel 2 has lost its target, a kick of Bob
    // has lost its client, and a message to the whole server needs neither.
    EXPECT_THAT(ann.send(GetParam().command),
                testing::AnyOf(Error::ok, Error::invalid_client_id, Error::invalid_channel_id));
}

INSTANTIATE_TEST_SUITE_P(Each, Asking, testing::ValuesIn(questions));

using Callbacks = Running_Server;

TEST_F(Callbacks, ARefusedLoginIsSeenByNobody) {
    // A temporary channel goes when its last client leaves, so a refused login must not count as a
    // visit to it.
    ChannelID temporary = 0;
    server->setChannelVariableAsString(0, CHANNEL_NAME, "Waiting");
    ASSERT_EQ(server->flushChannelCreation(0, temporary), Error::ok);
    forget();

    const std::string before = state();
    host.answer("clientCanConnect", Error::flood_ban);
    EXPECT_EQ(join_in(temporary, "Joe").login_result, Error::flood_ban);
    EXPECT_EQ(state(), before);
    EXPECT_THAT(host.events, IsEmpty());
    EXPECT_THAT(ann.take(), IsEmpty());
}

TEST_F(Callbacks, AClientKickedDuringItsLoginIsNeverAnnounced) {
    // Each attempt uses up an ID although it fails, so the four logins get 4 to 7. Only the last
    // one comes as far as onClientConnected, which is why the host has events for client 7 alone.
    ClientID next_id = 4;
    for (const auto* callback :
         {"serverPasswordCheck", "channelPasswordCheck", "clientCanConnect", "onClientConnected"}) {
        host.once(callback,
                  [&] { EXPECT_EQ(server->kickClientFromServer(std::array{next_id++}, "", false), Error::ok); });
        EXPECT_EQ(join_in(3, "Joe").login_result, Error::invalid_client_id) << callback;
    }
    EXPECT_THAT(host.events, ElementsAre("onClientConnected 7 3", "onClientDisconnected 7 3 5"));
    EXPECT_THAT(ann.take(), IsEmpty());
}

TEST_F(Callbacks, AClientMovedAndRenamedDuringItsLoginAppearsAsItThenIs) {
    ann.send("channelsubscribeall");
    forget();
    host.once("onClientConnected", [&] {
        server->clientMove(std::array<ClientID, 1>{4}, 5);
        server->clientMove(std::array{bob.id}, 5);
        server->setClientVariableAsString(4, CLIENT_NICKNAME, "Joseph");
        server->flushClientVariable(4);
    });
    EXPECT_THAT(join("Joe").take().front(), HasSubstr(" acn=Joseph "));
    // Ann hears of Bob's move and then sees client 4 enter channel 5 directly, with no word of the
    // channel it logged in to.
    EXPECT_THAT(ann.take(),
                ElementsAre(EndsWith(" clid=2"), StartsWith("notifycliententerview cfid=0 ctid=5 reasonid=0 clid=4 ")));
}

TEST_F(Callbacks, ALeavingClientCannotBeRemovedAgainButItsChannelCan) {
    ann.send("clientmove cid=5 clid=0");
    forget();
    host.once("onClientDisconnected", [&] {
        EXPECT_EQ(client_property(ann, CLIENT_NICKNAME), "Ann");
        EXPECT_EQ(server->kickClientFromServer(std::array{ann.id}, "", false), Error::invalid_client_id);
        EXPECT_EQ(server->deleteChannel(5, true), Error::ok);
    });
    ann.send("clientdisconnect");
    EXPECT_THAT(host.events, Contains(StartsWith("onClientDisconnected")).Times(1));
    // Channel 5 is gone before the others are told, so Ann is seen to leave channel 1 instead.
    EXPECT_EQ(bob.take().back(), "notifyclientleftview cfid=1 ctid=0 clid=1");
}

TEST_F(Callbacks, EveryMoveIsReportedEvenIfAnEarlierReportDeletesItsChannel) {
    bob.send("clientmove cid=5 clid=0");
    forget();
    // Deleting channel 5 without force works because Bob has already been moved out of it before
    // the first report. His own report still names 5 as the channel he came from.
    host.once("onClientMoved", [&] { server->deleteChannel(5, false); });
    ASSERT_EQ(ann.send("clientmove cid=2 clid=0|clid=2"), Error::ok);
    EXPECT_THAT(host.events, ElementsAre("onClientMoved 1 1 2", "onChannelDeleted server 5", "onClientMoved 2 5 2"));
}

// The host acts on Bob and Eve during the report on Ann. Their moves to channel 2 are still
// unreported then, and have to be reported before what happens to them afterwards.
TEST_F(Callbacks, TheEventsOfEachClientKeepTheirOrderWhenTheHostActsOnAMoveOfSeveral) {
    host.once("onClientMoved", [&] {
        server->clientMove(std::array{bob.id}, 5);
        server->kickClientFromServer(std::array{eve.id}, "", false);
    });
    ASSERT_EQ(ann.send("clientmove cid=2 clid=0|clid=2|clid=3"), Error::ok);
    EXPECT_THAT(host.events, ElementsAre("onClientMoved 1 1 2", "onClientMoved 2 1 2", "onClientMoved 2 2 5",
                                         "onClientMoved 3 1 2", "onClientDisconnected 3 2 5"));
}

TEST_F(Callbacks, TheHostHearsOfATextBeforeItsRecipientsDo) {
    host.once("onChannelTextMessage", [&] {
        server->kickClientFromServer(std::array{ann.id}, "", false);
        server->clientMove(std::array{bob.id}, 5);
    });
    ASSERT_EQ(ann.send("sendtextmessage targetmode=2 msg=hi"), Error::ok);
    // Bob still gets the text after he has left the channel and its sender has gone, behind the
    // notices of both.
    EXPECT_THAT(bob.take_names(), ElementsAre("notifyclientleftview", "notifyclientmoved", "notifytextmessage"));

    host.once("onServerTextMessage", [&] { EXPECT_THAT(bob.take(), IsEmpty()); });
    ASSERT_EQ(eve.send("sendtextmessage targetmode=3 msg=hi"), Error::ok);
    EXPECT_THAT(bob.take_names(), ElementsAre("notifytextmessage"));
}

TEST_F(Callbacks, ANewChannelIsNotMistakenForTheDeletedOneWhoseIDItTakes) {
    bob.send("channelcreate channel_name=Den");
    // ID 6 is free again by the time of this callback, and Spare takes it while the command that
    // deleted Den is still running. That command must not go by the ID afterwards, or it would hit
    // Spare.
    host.once("onChannelDeleted", [&] {
        ChannelID created = 0;
        server->setChannelVariableAsString(0, CHANNEL_NAME, "Spare");
        server->flushChannelCreation(0, created);
    });
    ASSERT_EQ(ann.send("channeldelete cid=6 force=1"), Error::ok);
    EXPECT_EQ(channel_property(6, CHANNEL_NAME), "Spare");
}

} // namespace
} // namespace com::zentravox::test
