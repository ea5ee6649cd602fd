/*
 * Builds server trees from lists of channel records and checks how they hand out IDs, list expired
 * channels and remember identities. The fixture starts with one default channel, and a test that
 * needs other channels calls build(), which replaces the tree. Time comes from a manual clock, so
 * a delay passes when a test advances it, and what the tree logs is read back from a capture. The
 * identity tests reuse this fixture with clients that share one identity.
 */
#include "server/tree/server_tree.hpp"

#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "server/tree/name_uuid.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"
#include "support/temp_folder.hpp"
#include "support/tree_records.hpp"

namespace com::zentravox::server {
namespace {

using namespace std::chrono_literals;
using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto as_default = "channel_flag_permanent=1 channel_flag_default=1";

// The arguments put the channel's own ID first, while the record takes the parent first.
ZVXChannelCreationParams record(ChannelID id, ChannelID parent, const std::string& name,
                                const std::string& parameters = {}) {
    return {parent, id, channel_named(name, "channel_unique_identifier " + parameters)};
}

class Server_Tree_Test : public testing::Test {
protected:
    Server_Tree_Test() { build({record(1, 0, "Lobby", as_default)}); }

    Error build(const std::vector<ZVXChannelCreationParams>& records) {
        Error error;
        tree.emplace(7, records, error, clock);
        return error;
    }

    ClientID join(const std::string& nickname, ChannelID channel = 1) {
        return tree->newClient(std::nullopt, channel, client_named(nickname, "client_unique_identifier=identity"))
            .first;
    }

    // Drawing an ID does not reserve it, so this only moves the point from which the next one is
    // sought. The ID given as last has to be free: one in use is passed over, and the loop would
    // not end.
    void skip_ids_to(ClientID last) {
        while (tree->getNewClientID() != last) continue;
    }

    std::vector<ChannelID> expired() {
        std::vector<ChannelID> ids;
        tree->getExpiredChannels(steady_milliseconds(clock), ids);
        return ids;
    }

    Manual_Clock clock;
    Log_Capture log;
    std::optional<Server_Tree> tree;
};

// An ID of 0 asks the tree to choose. a gets 2 because b has 1, and c gets 4 because a has 2 and d
// has 3, although b and d come later in the list. c can name 2 as its parent although no record
// states that ID.
TEST_F(Server_Tree_Test, AssignsIDsPastTheGivenOnesAndUniqueIdentifiers) {
    EXPECT_EQ(build({record(0, 0, "a"), record(1, 0, "b"), record(0, 2, "c"),
                     record(3, 0, "d", "channel_unique_identifier=mine")}),
              Error::ok);
    EXPECT_EQ(tree->getChannelIDFromPath("a"), 2U);
    EXPECT_EQ(tree->getChannelIDFromPath("a/c"), 4U);
    EXPECT_EQ(tree->getDefaultChannel(), nullptr);
    EXPECT_EQ(tree->getChannel("mine"), tree->getChannel(3));

    const auto made_up = tree->getChannel(4)->getVariableAsString(CHANNEL_UNIQUE_IDENTIFIER);
    EXPECT_THAT(made_up, testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
    EXPECT_EQ(tree->getChannel(made_up), tree->getChannel(4));
}

TEST_F(Server_Tree_Test, SkipsARecordWithATakenIDAndKeepsTheFirst) {
    EXPECT_EQ(build({record(5, 0, "first"), record(5, 0, "second"), record(6, 5, "child")}), Error::ok);
    EXPECT_EQ(tree->getChannelIDFromPath("first/child"), 6U);
    EXPECT_TRUE(log.contains("ChanClients() unable to add channel(ID: 5), Error was: invalid channelID"));
    EXPECT_EQ(log.records().at(0).id, 7U);
}

TEST_F(Server_Tree_Test, StopsBuildingAtAnUnknownParentOrASecondDefault) {
    EXPECT_EQ(build({record(1, 0, "a"), record(2, 3, "b"), record(3, 0, "c")}), Error::invalid_channel_id);
    EXPECT_EQ(tree->getChannelCount(), 1U);

    EXPECT_EQ(build({record(1, 0, "a", as_default), record(2, 0, "b", as_default), record(3, 0, "c")}),
              Error::can_not_delete_default_channel);
    EXPECT_EQ(tree->getChannelCount(), 1U);
    EXPECT_EQ(tree->getDefaultChannel()->getChannelID(), 1U);
    EXPECT_TRUE(log.contains("ChanClients() duplicate default channel"));
}

TEST_F(Server_Tree_Test, APasswordGivenAtCreationOpensTheChannel) {
    const std::string locked = "channel_flag_password=1 channel_password=secret";
    build({record(1, 0, "built", locked)});
    tree->newChannel(2, 0, channel_named("added", locked));
    for (const ChannelID id : {1, 2}) {
        EXPECT_TRUE(tree->getChannel(id)->isValidPassword("secret"));
        EXPECT_FALSE(tree->getChannel(id)->isValidPassword("placeholder"));
    }
}

// Just the last directory of a path is created. An existing one will do, but below the absent
// directory missing the creation fails: the channel is still made, with its path emptied.
TEST_F(Server_Tree_Test, ANewChannelGetsItsDirectoryOrLosesItsPath) {
    const Temp_Folder folder;
    const auto path_after_creating = [&](ChannelID id, const std::string& path) {
        auto properties = channel_named(std::to_string(id));
        properties.setVariableAsString(CHANNEL_FILEPATH, path);
        EXPECT_EQ(tree->newChannel(id, 0, properties).error, Error::ok);
        return tree->getChannel(id)->getVariableAsString(CHANNEL_FILEPATH);
    };
    EXPECT_EQ(path_after_creating(2, folder / "files"), folder / "files");
    EXPECT_TRUE(is_directory(folder / "files"));
    EXPECT_EQ(path_after_creating(3, folder / "files"), folder / "files");
    EXPECT_EQ(path_after_creating(4, folder / "missing/files"), "");
    EXPECT_TRUE(log.contains("Unable to create virtualserver channel(cid: 4) filetransfer directory : "));
}

// After 65535 the count goes on at 1, because 0 means that no ID is left. On the second round
// 65535 and 1 belong to clients, so 2 comes next.
TEST_F(Server_Tree_Test, ClientIDsWrapAroundPastThoseInUse) {
    skip_ids_to(65534);
    EXPECT_EQ(join("last"), 65535);
    EXPECT_EQ(join("first"), 1);
    skip_ids_to(65534);
    EXPECT_EQ(join("next"), 2);
}

TEST_F(Server_Tree_Test, ADeadIDIsHeldForFiveMinutes) {
    tree->delClient(join("gone"));
    EXPECT_EQ(tree->getClient(1), nullptr);
    EXPECT_EQ(tree->getClientCount(), 0U);
    EXPECT_EQ(tree->newClient(1, 1, client_named("preset")).second, Error::invalid_client_id);

    clock.advance(299s);
    skip_ids_to(65535);
    EXPECT_EQ(tree->getNewClientID(), 2);
    clock.advance(1s);
    skip_ids_to(65535);
    EXPECT_EQ(join("gone"), 1);
    EXPECT_EQ(tree->getClientCount(), 1U);
}

TEST_F(Server_Tree_Test, TheIDOfARefusedLoginIsFreeAtOnce) {
    tree->discard_client(join("refused"));
    skip_ids_to(65535);
    EXPECT_EQ(join("refused"), 1);
}

// Client 1 stays and the others are removed at once, so their IDs are dead rather than free, and
// the draws end at 0 after 65535 of them. When the 300 seconds are over, 2 is the lowest free ID,
// because 1 is still live.
TEST(Client_IDs, RunOutWhenAllAreLiveOrDead) {
    Manual_Clock clock;
    Client_Registry registry(clock);
    VariablesPrototype nickname_only;
    nickname_only.setSize(CLIENT_NICKNAME + 1).registerVariableAsString("nickname", CLIENT_NICKNAME, vf_public, "");
    std::size_t handed_out = 0;
    for (ClientID id = 0; (id = registry.getNewClientID()) != 0; ++handed_out) {
        registry.add(std::make_unique<Client>(7, id, nullptr, Variables(nickname_only), clock));
        if (id != 1) registry.removeClient(id, true);
    }
    EXPECT_EQ(handed_out, 65535U);
    clock.advance(300s);
    EXPECT_EQ(registry.getNewClientID(), 2);
}

// Channels 2 to 121 are temporary without a delay, so all 120 are due at once and come in lots of
// 50, 50 and 20. Deleting the last one of the first lot must not lose the place where the next
// scan starts.
TEST_F(Server_Tree_Test, TheExpiryScanGoesOnWhereItStopped) {
    for (ChannelID id = 2; id < 122; ++id) tree->newChannel(id, 0, channel_named(std::to_string(id)));
    const auto first = expired();
    ASSERT_EQ(first.size(), 50U);
    tree->delChannel(first.back());
    EXPECT_EQ(expired().size(), 50U);
    EXPECT_EQ(expired().size(), 20U);
    EXPECT_EQ(expired().at(0), first.front());
}

TEST_F(Server_Tree_Test, AChannelExpiresOnlyAfterItsSubtreeWasEmptyForTheDelay) {
    tree->newChannel(2, 0, channel_named("parent", "channel_delete_delay=20"));
    tree->newChannel(3, 2, channel_named("child", "channel_delete_delay=10"));
    const auto client = join("visitor", 3);
    clock.advance(1min);
    EXPECT_THAT(expired(), IsEmpty());

    tree->delClient(client);
    clock.advance(9999ms);
    EXPECT_THAT(expired(), IsEmpty());
    clock.advance(1ms);
    EXPECT_THAT(expired(), ElementsAre(3));
    // The parent's 20 seconds also run from the moment the visitor left the child: 10 seconds made
    // the child due, and 10 more add the parent. The child is listed again because a scan deletes
    // nothing.
    clock.advance(10s);
    EXPECT_THAT(expired(), ElementsAre(2, 3));

    tree->editChannel(2, channel_changes("channel_flag_permanent=1"));
    EXPECT_THAT(expired(), ElementsAre(3));
    // The time spent empty still counts after the channel was permanent, so it is due again at
    // once.
    tree->editChannel(2, channel_changes("channel_flag_permanent=0"));
    EXPECT_THAT(expired(), ElementsAre(2, 3));
}

class Identity_Cache : public Server_Tree_Test {
protected:
    std::vector<ClientID> ids() {
        std::vector<ClientID> list;
        tree->getClientIDsFromUID("identity", list);
        return list;
    }

    std::string nickname() {
        std::string found;
        const auto error = tree->getNicknameFromUID("identity", found);
        return error ? error.message() : found;
    }

    void clean_up_after(std::chrono::seconds time) {
        clock.advance(time);
        tree->cleanupClientIDCache();
    }
};

// The nickname is that of the newest client present, so the renaming of the older one shows once
// newer has left. It outlives the last client, while the list of IDs does not.
TEST_F(Identity_Cache, FollowsTheNewestClientAndThenTheLastToLeave) {
    EXPECT_EQ(nickname(), "invalid clientID");
    const auto older = join("older");
    const auto newer = join("newer");
    EXPECT_THAT(ids(), ElementsAre(older, newer));
    tree->editClient(older, client_changes("client_nickname=renamed"));
    EXPECT_EQ(nickname(), "newer");

    tree->delClient(newer);
    EXPECT_EQ(nickname(), "renamed");
    tree->delClient(older);
    EXPECT_THAT(ids(), IsEmpty());
    EXPECT_EQ(nickname(), "renamed");

    const auto again = join("again");
    // Two hours without a question do not remove an identity that still has a client.
    clean_up_after(2h);
    EXPECT_THAT(ids(), ElementsAre(again));
}

// Asking for the IDs or the nickname starts the 1800 seconds anew. The third clean-up comes 1858
// seconds after the question but 59 seconds after the second clean-up, so it does not look and the
// nickname is still found. That question then gives the identity another full 1800 seconds.
TEST_F(Identity_Cache, ForgetsHalfAnHourAfterTheLastQuestionAndLooksOnceAMinute) {
    tree->delClient(join("gone"));
    clean_up_after(1799s);
    ids();
    clean_up_after(1799s);
    clean_up_after(59s);
    EXPECT_EQ(nickname(), "gone");
    clean_up_after(1800s);
    EXPECT_EQ(nickname(), "invalid clientID");
}

TEST(Name_UUID, AgreesWithPythonsUuid5) {
    EXPECT_EQ(to_string(make_name_uuid("identifier")), "a9e130d4-8098-5fc8-819a-1bdade76d90f");
}

} // namespace
} // namespace com::zentravox::server
