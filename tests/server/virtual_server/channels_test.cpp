/*
 * Sends channel commands to a running server and compares the errors, the messages to other
 * clients and the events for the host. The common fixture has channel 1 as the default, 3 below 2,
 * 4 below 3, and 5 beside them, so the first new channel gets 6. A channel that is neither
 * permanent nor semi-permanent is temporary: it goes once it has been empty for its delay, which
 * tests reach by ticking the server. The last part uses very large trees and limits the processor
 * time that idle ticks may take.
 */
#include <ctime>

#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

using Channels = Running_Server;

TEST_F(Channels, ATemporaryChannelTakesItsCreatorInAndGoesWithTheLastToLeave) {
    ASSERT_EQ(ann.send("channelcreate cpid=2 channel_name=Den channel_description=cosy channel_password=" + sent("pw")),
              Error::ok);
    // The creation notice has just the password flag, and the description is announced without its
    // text. Ann's move comes last, since the channel has to be known before she can go into it.
    EXPECT_THAT(
        bob.take(),
        ElementsAre(
            AllOf(StartsWith(
                      "notifychannelcreated cid=6 cpid=2 channel_name=Den channel_order=3 channel_flag_password=1 "),
                  EndsWith(by(ann, "Ann"))),
            "notifychanneldescriptionchanged cid=6", StartsWith("notifyclientleftview cfid=1 ctid=6 ")));
    ASSERT_EQ(ann.send("clientmove cid=1 clid=0"), Error::ok);
    EXPECT_EQ(bob.take().back(), concat("notifychanneldeleted ", by_server, " cid=6"));
    EXPECT_THAT(host.events, ElementsAre("onChannelCreated 1 6", "onClientMoved 1 1 6", "onClientMoved 1 6 1",
                                         "onChannelDeleted server 6"));
}

TEST_F(Channels, ADeleteDelayRunsFromWhenTheChannelEmpties) {
    ann.send("channelcreate channel_name=Den channel_delete_delay=10");
    // Ann is still in the channel, so these 60 seconds do not count towards the delay.
    tick(60s);
    ann.send("clientdisconnect");
    tick(9999ms);
    bob.take();
    ASSERT_EQ(bob.send("channelsubscribe cid=6"), Error::ok);
    // es gives the whole seconds for which the channel has been empty: 9999 ms count as 9.
    EXPECT_THAT(bob.take(), ElementsAre("notifychannelsubscribed cid=6 es=9"));
    tick(1ms);
    EXPECT_FALSE(has_channel(6));
}

TEST_F(Channels, TheSmallestFreeIDIsUsed) {
    server->deleteChannel(3, false);
    for (const auto* name : {"a", "b", "c"})
        ann.send(concat("channelcreate channel_flag_permanent=1 channel_name=", name));
    // Deleting 3 took its child 4 along, so the new channels get 3, 4 and then 6, as 5 is still in
    // use.
    EXPECT_THAT(host.events, ElementsAre("onChannelDeleted server 4,3", "onChannelCreated 1 3", "onChannelCreated 1 4",
                                         "onChannelCreated 1 6"));
    EXPECT_EQ(channel_of(ann), 1U);

    server::ZVXChannelCreationParams record{.parent_id = 5, .channel_id = 77};
    record.properties.setVariableAsString(CHANNEL_NAME, "chosen");
    ChannelID created = 0;
    EXPECT_EQ(server->createChannelFromApi(record, server::Password_Form::plain, created), Error::ok);
    EXPECT_EQ(created, 77U);
    EXPECT_EQ(server->createChannelFromApi(record, server::Password_Form::plain, created), Error::invalid_channel_id);
}

TEST_F(Channels, RequestsThatBreakARuleChangeNothing) {
    // Ann enters each temporary channel she creates, so she ends up in 7. Channel 6 has nobody
    // directly in it, but counts as not empty because of her.
    ann.send("channelcreate channel_name=Den");
    ann.send("channelcreate cpid=6 channel_name=Nook");
    forget();
    const std::pair<const char*, Error> cases[] = {
        {"channelcreate channel_name=a channel_delete_delay=-1", Error::invalid_parameter},
        {"channelcreate channel_name=a channel_delete_delay=1 channel_flag_semi_permanent=1", Error::invalid_parameter},
        {"channelcreate channel_name=a channel_filepath=\\/etc", Error::currently_not_possible},
        {"channelcreate channel_name=a channel_icon_id=1", Error::invalid_parameter},
        {"channelcreate channel_name=a channel_unique_identifier=x", Error::invalid_parameter},
        {"channelcreate channel_name=a channel_security_salt=x", Error::invalid_parameter},
        {"channelcreate channel_name=a cpid=99", Error::invalid_channel_id},
        {"channelcreate channel_name=c2", Error::channel_name_is_already_in_use},
        {"channeledit cid=99 channel_topic=a", Error::invalid_channel_id},
        {"channeledit cid=2", Error::invalid_parameter},
        {"channeledit cid=2 channel_flag_default=0 channel_flag_are_subscribed=1", Error::invalid_parameter},
        {"channeledit cid=2 channel_delete_delay=1", Error::invalid_parameter},
        {"channeledit cid=2 channel_banner_mode=-1", Error::invalid_parameter},
        {"channeledit cid=2 channel_icon_id=1", Error::invalid_parameter},
        {"channeledit cid=2 channel_security_salt=x", Error::invalid_parameter},
        {"channeledit cid=2 channel_unique_identifier=x", Error::invalid_parameter},
        {"channeledit cid=2 channel_filepath=\\/etc", Error::currently_not_possible},
        {"channeledit cid=7 channel_flag_permanent=0",
         Error::permanent_channel_can_not_be_child_of_non_permanent_channel},
        {"channeledit cid=7 channel_flag_semi_permanent=1",
         Error::permanent_channel_can_not_be_child_of_non_permanent_channel},
        {"channelmove cid=2 cpid=4", Error::invalid_channel_id},
        {"channelmove cid=2 cpid=99", Error::invalid_channel_id},
        {"channeldelete cid=1", Error::invalid_channel_flags},
        {"channeldelete cid=6", Error::channel_not_empty},
        {"channelunsubscribe cid=6|cid=99", Error::invalid_channel_id},
        {"channelsubscribe cid=99", Error::invalid_channel_id},
    };
    const std::string before = state();
    for (const auto& [command, error] : cases) EXPECT_EQ(ann.send(command), error) << command;
    EXPECT_EQ(state(), before);
    EXPECT_THAT(ann.take(), IsEmpty());
    EXPECT_THAT(host.events, IsEmpty());
}

TEST_F(Channels, AnEditAnnouncesWhatChangedEvenWhenSplit) {
    ASSERT_EQ(
        ann.send(
            "channeledit cid=2 split=1 channel_topic=news channel_codec=4 channel_description=long channel_password=" +
            sent("pw")),
        Error::ok);
    // The new description and password are not in the edit notice. A separate message tells of
    // each without its value, and whoever wants the description asks for it, as Bob does next.
    EXPECT_THAT(bob.take(), ElementsAre("notifychanneledited cid=2 reasonid=10 " + by(ann, "Ann") +
                                            " channel_topic=news channel_flag_password=1",
                                        "notifychanneldescriptionchanged cid=2", "notifychannelpasswordchanged cid=2"));
    ASSERT_EQ(bob.send("channelgetdescription cid=2"), Error::ok);
    EXPECT_THAT(bob.take(), ElementsAre("notifychanneledited cid=2 channel_description=long reasonid=9"));
    EXPECT_EQ(bob.last_command_type, Packet_Type::COMMAND_LOW);

    ASSERT_EQ(ann.send("channeledit cid=2 channel_password"), Error::ok);
    EXPECT_EQ(channel_property(2, CHANNEL_FLAG_PASSWORD), "0");
    EXPECT_EQ(bob.send("clientmove cid=2 clid=0"), Error::ok);
}

// A plain edit is announced even when it has no property to show, so the notice ends after the
// editor. With split=1 such a bare notice is left out.
TEST_F(Channels, AnEditOfNothingPublicIsAnnouncedUnlessItIsSplit) {
    ASSERT_EQ(ann.send("channeledit cid=2 split=1 channel_description=first"), Error::ok);
    EXPECT_THAT(bob.take_names(), ElementsAre("notifychanneldescriptionchanged"));
    ASSERT_EQ(ann.send("channeledit cid=2 channel_description=second"), Error::ok);
    EXPECT_THAT(bob.take(), ElementsAre("notifychanneledited cid=2 reasonid=10 " + by(ann, "Ann"),
                                        "notifychanneldescriptionchanged cid=2"));
}

TEST_F(Channels, TheFormerDefaultChannelIsAnnouncedLast) {
    ASSERT_EQ(ann.send("channeledit cid=4 channel_flag_default=1"), Error::ok);
    EXPECT_EQ(bob.take().back(), "notifychanneledited cid=1 channel_flag_default=0 reasonid=9 " + by(ann, "Ann"));
    // Channel 4, now the default, is below 2 and would be deleted with it, so even force does not
    // help.
    EXPECT_EQ(ann.send("channeldelete cid=2 force=1"), Error::can_not_delete_default_channel);
    ASSERT_EQ(ann.send("channelcreate channel_name=Hall channel_flag_default=1 channel_flag_permanent=1"), Error::ok);
    EXPECT_EQ(bob.take().back(), "notifychanneledited cid=4 channel_flag_default=0 reasonid=10 " + by(ann, "Ann"));
    EXPECT_EQ(channel_of(join("Joe")), 6U);
}

TEST_F(Channels, AChannelMadeTemporaryGoesAtOnceUnlessSomebodyIsBelowIt) {
    ASSERT_EQ(ann.send("channeledit cid=5 channel_flag_permanent=0"), Error::ok);
    EXPECT_THAT(bob.take_names(), ElementsAre("notifychanneledited", "notifychanneldeleted"));

    // Empty takes the freed ID 5 and Den gets 6, where Ann ends up. Channel 4 stays because she is
    // below it, and Empty because its 60 seconds have only begun.
    ann.send("channelcreate cpid=4 channel_name=Empty channel_delete_delay=60");
    ann.send("channelcreate cpid=4 channel_name=Den");
    ASSERT_EQ(ann.send("channeledit cid=4 channel_flag_permanent=0"), Error::ok);
    EXPECT_TRUE(has_channel(5));
}

TEST_F(Channels, MovingAChannelAwayDeletesTheTemporaryParentsThatItKeptAlive) {
    ann.send("channelcreate channel_name=Outer");
    ann.send("channelcreate cpid=6 channel_name=Inner");
    forget();
    // Ann is in Inner, which alone kept Outer from counting as empty. Once it is moved away
    // nothing is left in 6, and the server deletes that channel without waiting for a tick.
    ASSERT_EQ(ann.send("channelmove cid=7 cpid=2 order=3"), Error::ok);
    EXPECT_THAT(bob.take(), ElementsAre("notifychannelmoved cid=7 cpid=2 order=3 reasonid=1 " + by(ann, "Ann"),
                                        concat("notifychanneldeleted ", by_server, " cid=6")));
}

TEST_F(Channels, AForcedDeletionKicksFirstAndListsChildrenBeforeParents) {
    bob.send("clientmove cid=3 clid=0");
    forget();
    ASSERT_EQ(ann.send("channeldelete cid=2 force=1"), Error::ok);
    // Bob is put in the default channel before his own is deleted. A receiver that deletes 4, 3
    // and 2 in the order listed never removes a parent that still has children.
    EXPECT_THAT(bob.take(), ElementsAre("notifyclientmoved cfid=3 ctid=1 reasonid=4 " + by(ann, "Ann") +
                                            " reasonmsg=channel\\sdeleted clid=2",
                                        "notifychanneldeleted " + by(ann, "Ann") + " cid=4|cid=3|cid=2"));
    EXPECT_EQ(server_property(VIRTUALSERVER_CHANNELSONLINE), "2");
}

TEST_F(Channels, ADeletionThatStopsPartWayAnnouncesWhatIsGoneAndFails) {
    bob.send("clientmove cid=2 clid=0");
    eve.send("clientmove cid=3 clid=0");
    forget();
    // The deletion starts at the lowest level. Channel 4 is empty and goes, then Eve's presence in
    // 3 stops it, so the command fails although 4 is already gone and has to be announced.
    EXPECT_EQ(ann.send("channeldelete cid=2"), Error::channel_not_empty);
    EXPECT_THAT(ann.take(), ElementsAre(EndsWith(" cid=4")));

    // The host starts to refuse kicks after Eve's has been carried out, so 3 can still be deleted
    // while Bob keeps 2 in place.
    host.once("onClientMoved", [&] { host.answer("clientKickFromChannel", Error::insufficient_client_permissions); });
    EXPECT_EQ(ann.send("channeldelete cid=2 force=1"), Error::insufficient_client_permissions);
    EXPECT_THAT(host.events, ElementsAre("onChannelDeleted 1 4", "onClientMoved 3 3 1", "onChannelDeleted 1 3"));
    EXPECT_EQ(channel_of(bob), 2U);
}

TEST_F(Channels, SubscribingShowsTheClientsAndSkipsWhatIsMissing) {
    bob.send("clientmove cid=5 clid=0");
    forget();
    // Channel 99 is passed over because others in the list exist; alone it is an error. Channel 1
    // is left out of the answer, as Ann is in it and sees it already.
    ASSERT_EQ(ann.send("channelsubscribe cid=99|cid=5|cid=1|cid=4"), Error::ok);
    EXPECT_THAT(ann.take(), ElementsAre(StartsWith("notifycliententerview cfid=0 ctid=5 reasonid=2 clid=2 "),
                                        "notifychannelsubscribed cid=5|cid=4 es=0"));
    ASSERT_EQ(ann.send("channelunsubscribe cid=1|cid=2|cid=5"), Error::ok);
    EXPECT_THAT(ann.take(), ElementsAre("notifychannelunsubscribed cid=5"));
    ASSERT_EQ(ann.send("channelunsubscribeall"), Error::ok);
    EXPECT_THAT(ann.take(), ElementsAre("notifychannelunsubscribed cid=4"));
}

using Many_Channels = Server_Test;

TEST_F(Many_Channels, TheFullestAndDeepestTreeTakesNoMoreAndCanBeDeleted) {
    constexpr ChannelID deepest = 32767;
    // Each channel is the parent of the next, which gives a single chain of 32767 levels. Work
    // that recursed once for each level would need as many stack frames.
    for (ChannelID id = 1; id <= deepest; ++id) plan_channel(id, id - 1);
    ASSERT_EQ(start(), Error::ok);

    ChannelID created = 0;
    server->setChannelVariableAsString(0, CHANNEL_NAME, "one too many");
    EXPECT_EQ(server->flushChannelCreation(0, created), Error::max_channels_protocol_limit_reached);
    EXPECT_EQ(server->deleteChannel(1, true), Error::ok);
    // The channel left over was not planned: the server added it itself under the next ID.
    EXPECT_THAT(server->getChannelList(), ElementsAre(deepest + 1));
}

using Planned_Channels = Server_Test;

TEST_F(Planned_Channels, ATemporaryChannelFromTheStartGoesWhenItsDelayRunsOut) {
    plan_channel(1, 0, "channel_flag_default=1");
    plan_channel(2, 0);
    plan_channel(3, 2, "channel_flag_permanent=0 channel_delete_delay=5");
    plan_channel(4, 0, "channel_flag_permanent=0 channel_delete_delay=5");
    ASSERT_EQ(start(), Error::ok);
    ChannelID added = 0;
    // Adding a sibling must not restart the delay of channel 3, which runs from the start of the
    // server.
    server->setChannelVariableAsString(0, CHANNEL_NAME, "beside it");
    server->setChannelVariableAsInt(0, CHANNEL_FLAG_PERMANENT, 1);
    ASSERT_EQ(server->flushChannelCreation(2, added), Error::ok);

    tick(4900ms);
    EXPECT_THAT(server->getChannelList(), testing::UnorderedElementsAre(1, 2, 3, 4, added));
    tick(100ms);
    EXPECT_THAT(server->getChannelList(), testing::UnorderedElementsAre(1, 2, added));
}

/// A server with only its default channel, whose host adds channels.
class Large_Tree : public Server_Test {
protected:
    Large_Tree() {
        plan_channel(1, 0, "channel_flag_default=1");
        EXPECT_EQ(start(), Error::ok);
    }

    using Settings = std::vector<std::pair<std::size_t, std::string>>;

    // The properties are set on channel 0, which stands for the one about to be made, and the
    // flush turns them into a channel below parent. The running number keeps the names apart,
    // because a name already in use is refused. Empty settings give a temporary channel without a
    // delay.
    ChannelID create(ChannelID parent, const Settings& settings = {{CHANNEL_FLAG_PERMANENT, "1"}}) {
        server->setChannelVariableAsString(0, CHANNEL_NAME, concat("added ", ++m_created));
        for (const auto& [property, value] : settings) server->setChannelVariableAsString(0, property, value);
        ChannelID created = 0;
        EXPECT_EQ(server->flushChannelCreation(parent, created), Error::ok);
        return created;
    }

    /// What the ticks of this much time cost the calling thread, which they all run on.
    std::chrono::duration<double> cost_of_ticking(std::chrono::milliseconds span) {
        // The CPU time of this thread leaves out the time it spends waiting for its turn, so other
        // work on the machine distorts the measurement less.
        const auto cpu_time = [] {
            timespec time{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
            return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
        };
        const auto start = cpu_time();
        for (auto ticked = 0ms; ticked < span; ticked += tick_period) tick(tick_period);
        return cpu_time() - start;
    }

    static constexpr auto tick_period = 100ms;

private:
    int m_created = 0;
};

// One channel has 8000 children and another heads a chain of 6000, so a repeated walk over either
// shape would show. The 10 seconds make 100 ticks, which together have to stay below 100 ms, or 1
// ms each on average.
TEST_F(Large_Tree, AnIdleTreeOfPermanentChannelsCostsTheTicksNoWalk) {
    const ChannelID family = create(0);
    for (int child = 0; child < 8000; ++child) create(family);
    ChannelID deepest = create(0);
    for (int depth = 0; depth < 6000; ++depth) deepest = create(deepest);

    constexpr auto span = 10000ms;
    EXPECT_LT(cost_of_ticking(span), span / 100);
    EXPECT_EQ(server->getChannelList().size(), 14003U);
}

TEST_F(Large_Tree, TemporaryChannelsAmongManyPermanentOnesStillGoWhenTheirDelayRunsOut) {
    const ChannelID family = create(0);
    for (int child = 0; child < 200; ++child) create(family);
    const ChannelID semi_permanent = create(family, {{CHANNEL_FLAG_SEMI_PERMANENT, "1"}});
    const ChannelID with_delay = create(family, {{CHANNEL_DELETE_DELAY, "5"}});
    const ChannelID without_delay = create(create(family), {});

    // The scan goes through 50 channels a tick, so each is looked at within five ticks.
    cost_of_ticking(4500ms);
    EXPECT_FALSE(has_channel(without_delay));
    EXPECT_TRUE(has_channel(with_delay));
    // The delay ends at 5 seconds and the scan comes round within five ticks of 100 ms, so the
    // channel is gone by 5.5 seconds, which is 4.5 plus 1.
    cost_of_ticking(1s);
    EXPECT_FALSE(has_channel(with_delay));
    EXPECT_TRUE(has_channel(semi_permanent));
    // There were 206 channels, counting the default one and the permanent parent of without_delay,
    // and the two temporary ones are gone.
    EXPECT_EQ(server->getChannelList().size(), 204U);
}

} // namespace
} // namespace com::zentravox::test
