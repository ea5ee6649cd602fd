/*
 * Drives a running virtual server with the text commands of connected clients and with direct
 * calls from its host, then compares what each client receives. Ann, Bob and Eve hold IDs 1 to 3
 * and start in channel 1. Joe, the first to join after them, gets 4, so expected lines can name
 * IDs outright. Setup causes notifications too, so forget() discards them before the step under
 * test. take() yields what has gathered for one client in order of arrival, so an expectation
 * depends on the takes before it.
 */
#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

// Client logging is switched on for the whole group, since one of the tests looks for "client
// disconnected" lines in the log.
struct Clients : Running_Server {
    Clients() : Running_Server("virtualserver_log_client=1") {}
};

// One move from channel 1 to 5 is told in three ways. Bob sees both channels and gets a move, Eve
// sees only the source and gets a departure, and Joe sees only the target and gets an arrival. The
// channels and reason are the same in each, so the three share one string.
TEST_F(Clients, AMoveLooksDifferentFromEachSide) {
    Test_Client& joe = join_in(5, "Joe");
    bob.send("channelsubscribe cid=5");
    forget();

    ASSERT_EQ(ann.send("clientmove cid=5 clid=0"), Error::ok);
    const std::string change = " cfid=1 ctid=5 reasonid=0 clid=1";
    // Those already in the target come into Ann's view before her own move is reported. Joe did
    // not move himself, hence cfid=0 and a reason of his own.
    EXPECT_THAT(ann.take(), ElementsAre(StartsWith("notifycliententerview cfid=0 ctid=5 reasonid=2 clid=4 "),
                                        "notifyclientmoved" + change));
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientmoved" + change));
    EXPECT_THAT(eve.take(), ElementsAre("notifyclientleftview" + change));
    EXPECT_THAT(joe.take(), ElementsAre(StartsWith("notifycliententerview" + change + " client_")));
    EXPECT_THAT(host.events, ElementsAre("onClientMoved 1 1 5"));
    // The password question is put to the host even when the command has no cpw; the trailing
    // space is the empty password.
    EXPECT_THAT(host.questions, ElementsAre("clientMove 1 1 5", "channelPasswordCheck 1 5 "));
}

TEST_F(Clients, SeveralMoveTogetherWithOneCommandForEachSource) {
    eve.send("channelsubscribeall");
    Test_Client& joe = join_in(5, "Joe");
    forget();

    // Joe is named first, yet the group from channel 1 is announced before the one from channel 5,
    // and within it the IDs ascend. clid=0 stands for the sender and is resolved to 1 in the
    // notification.
    ASSERT_EQ(ann.send(concat("clientmove cid=3 clid=", joe.id, "|clid=2|clid=0")), Error::ok);
    EXPECT_THAT(eve.take(),
                ElementsAre("notifyclientmoved cfid=1 ctid=3 reasonid=1 " + by(ann, "Ann") + " clid=1|clid=2",
                            "notifyclientmoved cfid=5 ctid=3 reasonid=1 " + by(ann, "Ann") + " clid=4"));
    // Bob was brought to channel 3 by the command above, so the host's move starts there. Its
    // invoker is the server, with ID 0.
    ASSERT_EQ(server->clientMove(std::array{bob.id}, 2), Error::ok);
    EXPECT_THAT(eve.take(), ElementsAre(concat("notifyclientmoved cfid=3 ctid=2 reasonid=1 ", by_server, " clid=2")));
}

TEST_F(Clients, OneWhoCannotMoveHoldsAllBackUnlessToldToContinue) {
    // Bob is valid and comes first, but the unknown 99 after him must keep him in channel 1, as
    // channel_of() confirms below.
    EXPECT_EQ(ann.send("clientmove cid=5 clid=2|clid=99"), Error::invalid_client_id);
    EXPECT_EQ(ann.send("clientmove cid=1 clid=2"), Error::already_member_of_channel);
    EXPECT_EQ(ann.send("clientmove cid=99 clid=2"), Error::invalid_channel_id);
    EXPECT_EQ(channel_of(bob), 1U);
    // With the flag the unknown ID is skipped, even in first place, and the reply is ok rather
    // than the error of the skipped entry.
    EXPECT_EQ(ann.send("clientmove cid=5 -continueonerror clid=99|clid=2"), Error::ok);
    EXPECT_EQ(channel_of(bob), 5U);
}

TEST_F(Clients, AChannelPasswordStopsClientsButNotTheHost) {
    // The password travels hashed and escaped, in the channel edit as well as in cpw, so both must
    // go through sent().
    ann.send("channeledit cid=5 channel_password=" + sent("open"));
    EXPECT_EQ(ann.send("clientmove cid=5 clid=0"), Error::invalid_channel_password);
    EXPECT_EQ(ann.send("clientmove cid=5 clid=0 cpw=" + sent("open")), Error::ok);
    EXPECT_EQ(server->clientMove(std::array{bob.id}, 5), Error::ok);
}

TEST_F(Clients, ALeavingClientIsAnnouncedAfterItsMutersAreReleased) {
    // An unknown ID is answered at once as a muted client that is gone, while Bob's own ID,
    // written as 0, brings no reply. Only the mute of Ann remains to be released later.
    bob.send("clientmute clid=1|clid=0|clid=99");
    EXPECT_THAT(bob.take(), ElementsAre("notifymutedclientdisconnected clid=99"));

    ann.send("clientdisconnect reasonid=8 reasonmsg=" + std::string(100, 'b'));
    // The 100 characters of the reason are cut to 80 before anyone is told.
    const std::string left =
        "notifyclientleftview cfid=1 ctid=0 reasonid=8 reasonmsg=" + std::string(80, 'b') + " clid=1";
    // The release of the mute has to arrive before the departure, while Bob's client still knows
    // whom ID 1 means.
    EXPECT_THAT(bob.take(), ElementsAre("notifymutedclientdisconnected clid=1", left));
    EXPECT_THAT(ann.take(), ElementsAre(left));
    EXPECT_TRUE(ann.got_final_packet);
    EXPECT_THAT(host.events, ElementsAre("onClientDisconnected 1 1 8"));

    // Without a reasonid the message is dropped too, so Eve gets neither. Her queue still holds
    // Ann's departure, hence back().
    bob.send("clientdisconnect reasonmsg=unheard");
    EXPECT_EQ(eve.take().back(), "notifyclientleftview cfid=1 ctid=0 clid=2");
    EXPECT_EQ(server_property(VIRTUALSERVER_CLIENTSONLINE), "1");
}

TEST_F(Clients, ALostConnectionIsNotWrittenTo) {
    // The second argument marks the command as internal. Bob learns of the loss with reason 3, but
    // nothing may be queued for Ann, whose connection no longer exists.
    ann.post("dummy_connectionlost immediate=1", true);
    work();
    EXPECT_THAT(ann.take(), IsEmpty());
    EXPECT_THAT(bob.take(),
                ElementsAre("notifyclientleftview cfid=1 ctid=0 reasonid=3 reasonmsg=connection\\slost clid=1"));
}

TEST_F(Clients, AReasonCannotForgeALogLine) {
    // The capture has to exist before the disconnects whose lines it is searched for.
    const Log_Capture log;
    // "\\n" reaches the server as an escaped line break. It is removed from the reason, so
    // "bye\nforged" is logged as "byeforged" and stays on one line. Bob's reason also holds a byte
    // that is not valid UTF-8, and his departure must be logged all the same.
    ann.send("clientdisconnect reasonid=8 reasonmsg=bye\\nforged");
    bob.send("clientdisconnect reasonid=8 reasonmsg=\xff\\nforged");
    EXPECT_TRUE(log.contains("client disconnected 'Ann'(id:0) reason 'reasonmsg=byeforged'"));
    EXPECT_TRUE(log.contains("client disconnected 'Bob'"));
    EXPECT_FALSE(log.contains("\n"));
}

TEST_F(Clients, KicksNameTheirInvokerAndOnlyTheHostsReasonStaysWhole) {
    const std::string reason(100, 'r');
    // A channel kick leads to the default channel, where Bob already is, so it fails until he has
    // moved to channel 5.
    EXPECT_EQ(ann.send("clientkick reasonid=4 clid=2"), Error::already_member_of_channel);
    bob.send("clientmove cid=5 clid=0");
    forget();

    ASSERT_EQ(ann.send("clientkick reasonid=4 clid=2 reasonmsg=" + reason), Error::ok);
    // Both kicks by Ann end in the same details, with the reason cut from 100 characters to 80.
    const std::string details = by(ann, "Ann") + " reasonmsg=" + reason.substr(0, 80) + " clid=2";
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientmoved cfid=5 ctid=1 reasonid=4 " + details));
    // A kick changes the channel but is not put to the host as a clientMove question.
    EXPECT_THAT(host.questions, Not(Contains(StartsWith("clientMove"))));

    ASSERT_EQ(ann.send("clientkick reasonid=5 -continueonerror reasonmsg=" + reason + " clid=99|clid=2"), Error::ok);
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientleftview cfid=1 ctid=0 reasonid=5 " + details));
    // Bob is already gone, so the call reports an invalid ID, yet Eve beside him is still kicked.
    // Her notification carries all 100 characters, as the host's reason is not shortened.
    EXPECT_EQ(server->kickClientFromServer(std::array{eve.id, bob.id}, reason, false), Error::invalid_client_id);
    EXPECT_EQ(eve.take().back(),
              concat("notifyclientleftview cfid=1 ctid=0 reasonid=5 ", by_server, " reasonmsg=", reason, " clid=3"));
}

TEST_F(Clients, AnUpdateReachesThoseWhoSeeTheClient) {
    Test_Client& joe = join_in(5, "Joe");
    forget();
    // The escaped tab is removed from the nickname, giving "Anna". The notification lists the
    // nickname first although the command gave it second. Joe, in channel 5, does not see Ann and
    // hears nothing.
    ASSERT_EQ(ann.send("clientupdate client_away=1 client_nickname=An\\tna"), Error::ok);
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientupdated clid=1 client_nickname=Anna client_away=1"));
    EXPECT_THAT(joe.take(), IsEmpty());

    EXPECT_EQ(ann.send("clientupdate client_nickname=Bob"), Error::nickname_is_already_in_use);
    // A request to talk is refused here, but the next test has one accepted after giving the
    // channel a needed talk power of 5.
    for (const auto* forbidden : {"client_talk_power=9", "client_is_talker=0", "client_type=1", "client_talk_request=1",
                                  "client_talk_request_msg=hi"}) {
        EXPECT_EQ(ann.send(concat("clientupdate ", forbidden)), Error::invalid_parameter) << forbidden;
    }
}

TEST_F(Clients, ARequestToTalkIsDatedAndEndsWhenTheBarIsLowered) {
    ann.send("channeledit cid=1 channel_needed_talk_power=5");
    ASSERT_EQ(bob.send("clientupdate client_talk_request=1 client_talk_request_msg=please"), Error::ok);
    // The client sends 1, but the server stores the time of the request, taken from the test's
    // clock.
    EXPECT_EQ(client_property(bob, CLIENT_TALK_REQUEST),
              concat(std::chrono::system_clock::to_time_t(clock.calendar_now())));
    forget();

    ann.send("channeledit cid=1 channel_needed_talk_power=0");
    // Lowering the needed power to 0 clears the request and its message, and Eve is told after the
    // edit itself. The host is asked about the channel edit alone, not about the client update
    // that follows from it.
    EXPECT_THAT(eve.take(), ElementsAre(StartsWith("notifychanneledited"),
                                        "notifyclientupdated clid=2 client_talk_request=0 client_talk_request_msg"));
    EXPECT_THAT(host.questions, ElementsAre("channelEdit 1 1"));
}

TEST_F(Clients, ExtendedVariablesAreGivenOnlyOfThoseInView) {
    Test_Client& joe = join_in(5, "Joe");
    // Joe exists, but out of view he gets the same error as an unknown ID, so the reply does not
    // reveal him.
    EXPECT_EQ(ann.send(concat("clientgetvariables clid=", joe.id)), Error::invalid_client_id);
    EXPECT_EQ(ann.send("clientgetvariables clid=2"), Error::ok);
    EXPECT_THAT(ann.take(), ElementsAre(AllOf(StartsWith("notifyclientupdated clid=2 client_version="),
                                              Not(HasSubstr("password")))));
}

TEST_F(Clients, TextReachesItsTargetsAndOnlyPrivateTextIsKeptFromTheHost) {
    eve.send("clientmove cid=5 clid=0");
    forget();
    ASSERT_EQ(bob.send("sendtextmessage targetmode=1 target=3 msg=private"), Error::ok);
    // Bob is in channel 1 and names channel 5, but the text goes to his own channel: Ann gets it,
    // Eve in 5 does not, and the host's event says 1.
    ASSERT_EQ(bob.send("sendtextmessage targetmode=2 target=5 msg=channel"), Error::ok);
    ASSERT_EQ(bob.send("sendtextmessage targetmode=3 msg=server"), Error::ok);

    const std::string whisper = "notifytextmessage targetmode=1 msg=private target=3 " + by(bob, "Bob");
    const std::string talk = "notifytextmessage targetmode=2 msg=channel " + by(bob, "Bob");
    const std::string shout = "notifytextmessage targetmode=3 msg=server " + by(bob, "Bob");
    EXPECT_THAT(ann.take(), ElementsAre(talk, shout));
    // The sender gets a copy of his private text as well.
    EXPECT_THAT(bob.take(), ElementsAre(whisper, talk, shout));
    EXPECT_THAT(eve.take(), ElementsAre(whisper, shout));
    EXPECT_THAT(host.events, ElementsAre("onChannelTextMessage 2 1 channel", "onServerTextMessage 2 server"));

    EXPECT_EQ(bob.send("sendtextmessage targetmode=3 msg=" + std::string(8193, 'x')), Error::invalid_parameter_size);
    // The escape stands for a single control character, and the message is refused with the same
    // error as one that is too long.
    EXPECT_EQ(bob.send("sendtextmessage targetmode=3 msg=\\a"), Error::invalid_parameter_size);
    EXPECT_EQ(bob.send("sendtextmessage targetmode=4 msg=x"), Error::invalid_parameter);
    EXPECT_EQ(bob.send("sendtextmessage targetmode=1 target=99 msg=x"), Error::invalid_client_id);
}

TEST_F(Clients, AWhisperListIsRelayedOnlyIfAllThatItNamesExists) {
    EXPECT_EQ(ann.send("setwhisperlist clid=2 cidc=1 clidc=0 id=99"), Error::invalid_channel_id);
    EXPECT_EQ(ann.send("setwhisperlist clid=2 cidc=0 clidc=1 id=99"), Error::invalid_client_id);
    EXPECT_EQ(ann.send("setwhisperlist clid=99 cidc=0 clidc=0"), Error::invalid_client_id);
    // The first cidc entries are channels and the rest clients: with counts 2 and 1, the IDs 5 and
    // 4 are channels and 3 is a client. The relayed line drops clid, and the three refused lists
    // before it leave no trace at Bob.
    EXPECT_EQ(ann.send("setwhisperlist clid=2 cidc=2 clidc=1 id=5|id=4|id=3"), Error::ok);
    EXPECT_EQ(server->sendWhisperList(bob.id, {}, {}), Error::ok);
    EXPECT_THAT(bob.take(),
                ElementsAre("setwhisperlist cidc=2 clidc=1 id=5|id=4|id=3", "setwhisperlist cidc=0 clidc=0"));
}

TEST_F(Clients, TheDelayedConnectionInfoShowsTheAddressOnlyToThoseWhoMay) {
    // Eve's idle time stays at 1500 throughout: neither her question about herself nor her answers
    // count as activity.
    clock.advance(1500ms);
    ann.send("getconnectioninfo clid=3");
    ann.send("getconnectioninfo clid=3");
    // Ann asked before this change and Bob asks after it. Both are answered later, yet Ann's mask
    // is 522 and Bob's 10, so the right to see the address is settled when the question is asked.
    host.shows_addresses = false;
    bob.send("getconnectioninfo clid=3");
    eve.send("getconnectioninfo clid=3");
    EXPECT_THAT(eve.take(),
                ElementsAre("notifyconnectioninforequest", "notifyconnectioninforequest", "notifyconnectioninforequest",
                            "notifyconnectioninfo clid=3 mask=520 connection_idle_time=1500"));
    forget();

    eve.send("setconnectioninfo");
    eve.send("setconnectioninfo");
    // Ann asked twice and Eve answers twice, but Ann gets a single notification.
    EXPECT_THAT(ann.take(), ElementsAre("notifyconnectioninfo clid=3 mask=522 connection_idle_time=1500"));
    EXPECT_THAT(bob.take(), ElementsAre("notifyconnectioninfo clid=3 mask=10 connection_idle_time=1500"));
    // Asked again with the clock unmoved, the server sends Eve no further request.
    ann.send("getconnectioninfo clid=3");
    EXPECT_THAT(eve.take(), IsEmpty());
}

TEST_F(Clients, TheServersStatisticsComeInTheirOrder) {
    clock.advance(90s);
    ASSERT_EQ(ann.send("serverrequestconnectioninfo"), Error::ok);
    // Every total has a different value, so two swapped fields would show. The spaces around the
    // expected text further down likewise keep a 3 from matching a 30.
    EXPECT_THAT(
        ann.take(),
        ElementsAre(StartsWith(
            "notifyserverconnectioninfo connection_packets_sent_total=1 connection_bytes_sent_total=2 "
            "connection_packets_received_total=5 connection_bytes_received_total=6 "
            "connection_bandwidth_sent_last_second_total=3 connection_bandwidth_sent_last_minute_total=4 "
            "connection_bandwidth_received_last_second_total=7 connection_bandwidth_received_last_minute_total=8 "
            "connection_connected_time=90 connection_packetloss_total=0")));
    ASSERT_EQ(ann.send("servergetvariables"), Error::ok);
    EXPECT_THAT(ann.take(),
                ElementsAre(HasSubstr(
                    " virtualserver_clientsonline=3 virtualserver_channelsonline=5 virtualserver_uptime=90 ")));

    // Asking for them counts as activity.
    EXPECT_EQ(bob.send("getconnectioninfo clid=1"), Error::ok);
    // Ann has not sent setconnectioninfo, so this is the immediate answer, not the delayed one.
    EXPECT_THAT(bob.take(), ElementsAre(EndsWith(" connection_idle_time=0")));
}

} // namespace
} // namespace com::zentravox::test
