// The tree as a mirror. Random operations on both roles are in tests/server/tree.

#include "common/chanclients/chan_clients.hpp"

#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/net/transmission_receive_base.hpp"
#include "common/threads/thread_spawn.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox {
namespace {

using namespace std::chrono_literals;
using namespace test;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;

/// Shown as: 1 "Games" (4 "a/b" (5 "Deep"), 3 "Chess"), 2 "Music".
class Mirror : public testing::Test {
protected:
    Mirror() {
        add(1, 0, "Games");
        add(2, 0, "Music", "channel_order=1");
        add(3, 1, "Chess");
        add(4, 1, "a/b");
        add(5, 4, "Deep", "channel_delete_delay=5");
    }

    void add(ChannelID id, ChannelID parent, const std::string& name, const std::string& parameters = {}) {
        EXPECT_EQ(tree.newChannel(id, parent, channel_named(name, parameters)).error, Error::ok);
    }

    Client& join(ClientID id, ChannelID channel, const std::string& parameters = {}) {
        EXPECT_EQ(tree.newClient(id, channel, client_named("user" + std::to_string(id), parameters)).second, Error::ok);
        return *tree.getClient(id);
    }

    std::uint64_t now() const { return steady_milliseconds(clock); }

    Manual_Clock clock;
    ChanClients tree{1, clock};
};

TEST_F(Mirror, ListsAndDrawsItself) {
    std::vector<ChannelID> shown, children_first, upwards;
    tree.getSortedChannelList(shown);
    tree.getRecursiveDeleteList(children_first);
    tree.getChannelPathList(5, upwards);
    EXPECT_THAT(shown, ElementsAre(1, 4, 5, 3, 2));
    EXPECT_THAT(children_first, ElementsAre(3, 5, 4, 1, 2));
    EXPECT_THAT(upwards, ElementsAre(5, 4, 1));
    EXPECT_EQ(tree.getChannel(1)->getLastChannelID(), 3U);

    join(7, 4);
    EXPECT_EQ(tree.getVisualRepresentationOfTree(), R"(ChanClients
  [1], "Games"
    [3], "Chess"
    [4], "a/b"
      [5], "Deep"
      (7), "user7"
  [2], "Music"
)");
}

TEST_F(Mirror, FindsChannelsByPath) {
    EXPECT_EQ(tree.getChannel(5)->getChannelPath(), R"(Games/a\/b/)");
    const std::pair<const char*, ChannelID> cases[] = {
        {R"(Games/a\/b/Deep)", 5},
        {"Games/", 1},
        {"games", 0},
        {"Games//Chess", 0},
        {"Chess", 0},
        {"/3", 3},
        {"/9", 0},
        {"/Games", 0},
        {"/", 0},
        {"", 0},
    };
    for (const auto& [path, id] : cases) EXPECT_EQ(tree.getChannelIDFromPath(path), id) << path;
}

TEST_F(Mirror, AnnouncesChannelsAndClients) {
    EXPECT_THAT(tree.getChannelString(3),
                testing::StartsWith("cid=3 cpid=1 channel_name=Chess channel_topic channel_codec=4"));
    clock.advance(2500ms);
    EXPECT_THAT(tree.getChannelString(3, now()), EndsWith(" es=2"));

    join(9, 3);
    join(8, 3);
    EXPECT_EQ(tree.getChannelString(3, now()), tree.getChannelString(3));
    EXPECT_EQ(tree.editClient(9, client_changes("client_user_tag=x")), Error::ok);
    EXPECT_THAT(tree.getChannelClientsString(3), testing::MatchesRegex("clid=8 [^|]*\\|clid=9 [^|]*client_user_tag=x"));
}

TEST_F(Mirror, LogsWhatItCannotFind) {
    const Log_Capture log;
    std::vector<ChannelID> upwards;
    tree.getChannelPathList(9, upwards);
    tree.delClient(9);
    EXPECT_EQ(tree.getChannelString(9) + tree.getChannelClientsString(9), "");
    EXPECT_THAT(upwards, IsEmpty());
    EXPECT_THAT(
        log.records(),
        testing::AllOf(testing::SizeIs(4), testing::Each(testing::Field(&Log_Capture::Record::level, LogLevel_ERROR))));
}

TEST_F(Mirror, KeepsNoPassword) {
    add(6, 0, "Locked", "channel_flag_password=1 channel_password=secret");
    EXPECT_EQ(tree.getChannel(6)->getVariableAsString(CHANNEL_PASSWORD), "placeholder");
}

TEST_F(Mirror, RefusesClientIDsThatAServerMustNotSend) {
    join(7, 1);
    for (const ClientID id : {0, 7}) {
        EXPECT_EQ(tree.newClient(id, 2, client_named("other")), std::pair(ClientID{0}, Error::invalid_client_id));
    }
    EXPECT_EQ(tree.getClient(7)->getClientChannelID(), 1U);
    EXPECT_FALSE(tree.existsClientNickName("other"));
}

TEST_F(Mirror, ADiscardedNamesakeLeavesTheRealChannelLinked) {
    std::make_unique<Channel>(1, 2, tree, channel_named("Impostor")).reset();
    std::make_unique<Channel>(*tree.getChannel(2)).reset();
    EXPECT_EQ(tree.getLastChannelID(), 2U);
    EXPECT_EQ(tree.existsSubchannelName("Music"), 2U);
}

TEST_F(Mirror, TheDeleteDelayEndsToTheMillisecondAndDoesNotOverflow) {
    EXPECT_FALSE(tree.getChannel(5)->checkDeleteTimeout(now() + 4999));
    EXPECT_TRUE(tree.getChannel(5)->checkDeleteTimeout(now() + 5000));
    tree.editChannel(5, channel_changes("channel_delete_delay=4294968"));
    EXPECT_FALSE(tree.getChannel(5)->checkDeleteTimeout(now() + 5000));
}

TEST_F(Mirror, BackDatingPassesUpAsFarAsTimersRun) {
    join(7, 3);
    tree.getChannel(5)->setDeleteTimeoutStart(now() - 9000, true);
    tree.getChannel(3)->setDeleteTimeoutStart(now() - 9000, true);
    for (const ChannelID id : {4, 5}) EXPECT_THAT(tree.getChannelString(id, now()), EndsWith(" es=9"));
    for (const ChannelID id : {1, 3}) EXPECT_EQ(tree.getChannelString(id, now()), tree.getChannelString(id));
}

TEST_F(Mirror, SubscriptionsOutlastAVisitAndEndWithEitherSide) {
    Client& client = join(7, 3);
    tree.moveClient(7, 2);
    EXPECT_EQ(tree.getChannel(3)->clientSubscribe(&client), Error::already_subscribed);
    EXPECT_EQ(tree.getChannel(1)->clientUnSubscribe(7), Error::invalid_client_id);
    EXPECT_EQ(tree.getChannel(1)->clientSubscribe(&client), Error::ok);

    tree.delChannel(3);
    EXPECT_THAT(client.getSubscribedChannels(), ElementsAre(tree.getChannel(1), tree.getChannel(2)));
    tree.delClient(7);
    EXPECT_THAT(tree.getChannel(1)->subscribers(), IsEmpty());
}

TEST_F(Mirror, MutingIsMutualBookkeepingThatEndsWithTheClient) {
    const Client& leaving = join(7, 1);
    const Client& muted = join(8, 1);
    const Client& muter = join(9, 1);
    std::vector<ClientID> not_found, muted_by;
    EXPECT_EQ(tree.muteClient(7, std::array<ClientID, 5>{8, 8, 7, 9, 20}, not_found), Error::ok);
    EXPECT_EQ(tree.muteClient(9, std::array<ClientID, 1>{7}, not_found), Error::ok);
    EXPECT_EQ(tree.unmuteClient(7, std::array<ClientID, 2>{9, 21}), Error::ok);
    EXPECT_EQ(tree.muteClient(20, {}, not_found), Error::invalid_client_id);
    EXPECT_THAT(not_found, ElementsAre(20));
    EXPECT_TRUE(muter.isClientMutedByListEmpty());

    std::make_unique<Client>(leaving).reset();
    muted.getClientMutedByList(muted_by);
    EXPECT_THAT(muted_by, ElementsAre(7));

    tree.delClient(7);
    EXPECT_TRUE(muted.isClientMutedByListEmpty());
    EXPECT_FALSE(muter.isInMuteList(7));
}

TEST_F(Mirror, AnEditKeepsNicknamesUniqueAndLoginPropertiesFixed) {
    join(7, 1);
    join(8, 1, "client_type=1");
    EXPECT_EQ(tree.getClientCountWithoutServerQueries(), 1U);
    const std::pair<const char*, Error> edits[] = {
        {"client_nickname=user8", Error::nickname_is_already_in_use},
        {"client_nickname=user7", Error::nickname_is_already_in_use},
        {"client_nickname=free client_type=1", Error::invalid_parameter},
        {"client_key_offset=1", Error::invalid_parameter},
        {"client_nickname=User8", Error::ok},
    };
    for (const auto& [changes, result] : edits)
        EXPECT_EQ(tree.editClient(7, client_changes(changes)), result) << changes;
    EXPECT_TRUE(tree.existsClientNickName("User8"));
    EXPECT_FALSE(tree.existsClientNickName("user7") || tree.existsClientNickName("free"));
    EXPECT_EQ(tree.editClient(9, client_changes("client_nickname=ab")), Error::invalid_parameter_size);
    EXPECT_EQ(tree.editClient(9, client_changes("client_nickname=abc")), Error::invalid_client_id);
}

struct Connection_Owner final : TransmissionReceiveBase {
    void inPacket(IncomingPacket) override {}
    void packetSend(std::unique_ptr<OutgoingPacket>, std::uint64_t) override {}
    Client_Addresses get_client_src_dst_ip(std::uint64_t, std::uint16_t) override { return {}; }
    void onRemoveConnection_clid(std::uint16_t id) override { dropped.push_back(id); }

    std::vector<ClientID> dropped;
};

TEST_F(Mirror, AClientDropsItsConnectionOnceAndASnapshotNever) {
    Connection_Owner owner;
    join(7, 1).setTransmissionReceiveBase(&owner);
    std::make_unique<Client>(*tree.getClient(7)).reset();
    EXPECT_THAT(owner.dropped, IsEmpty());
    tree.delClient(7);
    EXPECT_THAT(owner.dropped, ElementsAre(7));
}

void walk_and_destroy_a_chain(ChannelID depth) {
    ChanClients tree(1);
    const auto properties = channel_named("Level", "channel_flag_maxfamilyclients_inherited=1");
    for (ChannelID id = 1; id <= depth; ++id) ASSERT_EQ(tree.newChannel(id, id - 1, properties).error, Error::ok);
    ASSERT_EQ(tree.newClient(7, depth, client_named("diver")).second, Error::ok);

    std::vector<ChannelID> shown, children_first;
    tree.getSortedChannelList(shown);
    tree.getRecursiveDeleteList(children_first);
    EXPECT_EQ(shown.size(), depth);
    EXPECT_TRUE(std::ranges::is_sorted(shown));
    EXPECT_TRUE(std::equal(shown.rbegin(), shown.rend(), children_first.begin(), children_first.end()));

    const Channel& top = *tree.getChannel(1);
    EXPECT_EQ(top.getChannelFamilyHeight(), depth - 1);
    EXPECT_EQ(top.getClientCountInFamilyTree(), 1U);
    EXPECT_TRUE(top.isClientInFamilyTree(7));
    EXPECT_EQ(tree.getChannelIDFromPath(tree.getChannel(2048)->getChannelPath()), 2047U);
    EXPECT_EQ(tree.moveChannel(1, depth, 0).error, Error::invalid_channel_id);
    tree.delClient(7);
    EXPECT_TRUE(top.noClientsInTree());
}

TEST(Deep_Tree, NeedsNoMoreThanASmallStack) {
    ThreadSpawn([] { walk_and_destroy_a_chain(32768); }, 512 * 1024).join();
}

} // namespace
} // namespace com::zentravox
