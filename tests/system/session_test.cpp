// Logging in and out, and all that clients do to each other but talk.

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/wait.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;

// GoogleTest builds the fixture anew for each test, so each one has its own libraries and server.
// Members of a derived fixture are built after this base and destroyed before it, which gives
// users a running library and server for their whole life.
struct Login : Test, Running_System {
    /// The error with which the server turns a user away.
    std::uint64_t refusal(const Login_Options& options = {}) {
        User user("Eve");
        // Only starts the login, because connect would throw when the server turns the user away.
        user.start_connecting(server, options);
        user.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED});
        return user.await("onServerErrorEvent").number(1);
    }
};

// The order of the members matters. Ann logs in first and so sees Bob arrive, and only_bob needs
// his client ID, which he has only once he is logged in. The array is a list ended by zero, as the
// library takes it, and it still holds his ID after he has gone.
struct Session : Login {
    User ann{"Ann", server};
    User bob{"Bob", server};
    const std::array<std::uint16_t, 2> only_bob{bob.id(), 0};
};

TEST_F(Login, GoesThroughEveryStatusAndShowsTheServer) {
    const auto games = server.create_channel("Games");
    User ann("Ann");
    ann.start_connecting(server);
    // Each await takes the next change, so this checks the order as well as the set. It relies on
    // the status values being consecutive.
    for (int status = STATUS_CONNECTING; status <= STATUS_CONNECTION_ESTABLISHED; ++status) {
        EXPECT_EQ(ann.await("onConnectStatusChangeEvent").number(0), status);
    }
    // Needs no wait, because the channel list is complete by the time the connection is
    // established.
    EXPECT_TRUE(ann.events().has("onNewChannelEvent", {games, 0}));
    EXPECT_THAT(ann.get(zvxclient_getChannelList), UnorderedElementsAre(server.default_channel(), games));
    EXPECT_EQ(ann.get(zvxclient_getServerVariableAsString, VIRTUALSERVER_NAME), "Test server");
    EXPECT_EQ(ann.get(zvxclient_getServerVariableAsString, VIRTUALSERVER_UNIQUE_IDENTIFIER),
              server.get(zvxserver_getVirtualServerVariableAsString, VIRTUALSERVER_UNIQUE_IDENTIFIER));

    // The client can be connected before the server's callback has been recorded, so this event is
    // awaited and not just looked up.
    server.events().await("onClientConnectedEvent", {ann.id(), server.default_channel()});
    EXPECT_EQ(server.get(zvxserver_getClientVariableAsString, ann.id(), CLIENT_UNIQUE_IDENTIFIER),
              from_client(zvxclient_identityStringToUniqueIdentifier, ann.identity().c_str()));
    // The handler is still connected, so the call itself refuses a second start, whatever the
    // port.
    EXPECT_EQ(zvxclient_startConnection(ann.handler(), ann.identity().c_str(), "127.0.0.1", 1, "Ann", nullptr, "", ""),
              ERROR_failed_connection_initialization);
}

TEST_F(Login, EntersTheChannelThatItNames) {
    const auto room = server.create_channel("Sub/Room 1", {}, server.create_channel("Games"));
    // One name for each level, from the top down. The slash in the second shows that a name is not
    // split into levels.
    const std::array names{"Games", "Sub/Room 1", ""};
    User ann("Ann");
    // Called directly, because start_connecting can name a channel only by its ID.
    must(zvxclient_startConnection(ann.handler(), ann.identity().c_str(), "127.0.0.1", server.port(), "Ann",
                                   names.data(), "", ""));
    ann.await("onConnectStatusChangeEvent", {STATUS_CONNECTION_ESTABLISHED});
    EXPECT_EQ(ann.channel(), room);
    EXPECT_EQ(ann.get(zvxclient_getChannelIDFromChannelNames, names.data()), room);
    // One element further on, the path starts with "Sub/Room 1". That room lies in Games and not
    // at the top, so nothing matches and the ID is 0.
    EXPECT_EQ(ann.get(zvxclient_getChannelIDFromChannelNames, names.data() + 1), 0);
}

TEST_F(Login, NeedsThePasswordThatTheServersHostHasSet) {
    server.set(VIRTUALSERVER_PASSWORD, "open sesame");
    EXPECT_EQ(refusal({.server_password = "open barley"}), ERROR_invalid_server_password);
    // The constructor returns only after a successful login and throws otherwise, so this variable
    // is itself the check.
    const User ann("Ann", server, {.server_password = "open sesame"});
}

TEST_F(Login, IsRefusedByAFullServerUntilSomebodyLeaves) {
    // With one place, Ann fills the server and Eve is refused. Once Ann has left, Bob's
    // constructor can succeed.
    server.set(VIRTUALSERVER_MAXCLIENTS, "1");
    User ann("Ann", server);
    EXPECT_EQ(refusal(), ERROR_server_maxclient_reached);
    ann.disconnect();
    const User bob("Bob", server);
}

TEST_F(Login, WorksWithEitherCipherAndForManyAtOnce) {
    // A User can be neither copied nor moved, which rules out a growing vector. A deque builds
    // each in place and never moves it.
    std::deque<User> users;
    for (int i = 0; i < 10; ++i) {
        User& user = users.emplace_back("User " + std::to_string(i));
        // The cipher has to be chosen before the login starts. Odd users take AES-128 and even
        // ones AES-256, five of each.
        must(zvxclient_setClientSelfVariableAsString(user.handler(), CLIENT_ENCRYPTION_CIPHERS,
                                                     i % 2 ? "AES-128" : "AES-256"));
        user.start_connecting(server);
    }
    // Waiting begins only when all ten have started, so that the logins overlap.
    for (User& user : users) user.await("onConnectStatusChangeEvent", {STATUS_CONNECTION_ESTABLISHED});
    for (User& user : users) {
        // A user may be connected before it has heard of those who came after it. Catching up
        // brings in these notices before the lists are compared.
        user.catch_up();
        EXPECT_THAT(user.get(zvxclient_getClientList), UnorderedElementsAreArray(server.get(zvxserver_getClientList)));
    }
}

TEST(LoginWithACheckedServer, GoesOnUnlessTheHostRefusesItsIdentity) {
    // Static, so that the callback can reach it without a capture; a lambda with captures would
    // not convert to a function pointer.
    static Mailbox<std::string> identifiers;
    // Handler 2 is Bob's, as the library numbers handlers in the order in which they are made and
    // Ann's is the first.
    const auto refuse_for_the_second = [](std::uint64_t handler, const char* identifier, int* cancel) {
        identifiers.post(identifier);
        *cancel = handler == 2;
    };
    // The callback has to be in the table when the library starts, so this test builds its own
    // system and does not use the fixture.
    Running_System system{.client_library =
                              Client_Library({.onCheckServerUniqueIdentifierEvent = refuse_for_the_second})};
    const User ann("Ann", system.server);
    EXPECT_EQ(identifiers.next(),
              system.server.get(zvxserver_getVirtualServerVariableAsString, VIRTUALSERVER_UNIQUE_IDENTIFIER));

    User bob("Bob");
    bob.start_connecting(system.server);
    bob.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED, ERROR_invalid_server_id});
}

TEST_F(Session, ARequestLongerThanTheServerTakesIsRefusedAndTheConnectionGoesOn) {
    // Incompressible, so that it would take more packets than a server could receive at once.
    std::string text(16 << 20, 0);
    std::mt19937 random(1);
    // The characters run from 33, '!', to 33 + 89 = 122, 'z'. None is zero, so the C string keeps
    // its full length of 16,777,216 bytes. The fixed seed gives the same text on every run.
    std::ranges::generate(text, [&] { return static_cast<char>('!' + random() % 90); });
    const std::uint64_t channel = ann.channel();
    EXPECT_EQ(ann.request(zvxclient_requestSendChannelTextMsg, text.c_str(), channel), ERROR_invalid_parameter_size);
    EXPECT_EQ(ann.request(zvxclient_requestClientPoke, bob.id(), text.c_str()), ERROR_invalid_parameter_size);
    // Setting the description only stages it in the client; the flush is what sends the request
    // that gets refused.
    must(zvxclient_setChannelVariableAsString(ann.handler(), channel, CHANNEL_DESCRIPTION, text.c_str()));
    EXPECT_EQ(ann.request(zvxclient_flushChannelUpdates, channel), ERROR_invalid_parameter_size);

    // A short text on the same connection shows that the refused requests have not blocked what
    // comes after them.
    EXPECT_EQ(ann.request(zvxclient_requestSendChannelTextMsg, "Still here", channel), ERROR_ok);
    bob.await("onTextMessageEvent", {TEXT_TARGET_CHANNEL, any, ann.id(), "Ann", any, "Still here"});
    EXPECT_EQ(ann.get(zvxclient_getConnectionStatus), STATUS_CONNECTION_ESTABLISHED);
}

TEST_F(Session, ClientsSeeEachOtherComeChangeAndGo) {
    const auto lobby = server.default_channel();
    // Channel 0 as the origin means that Bob was not on the server before.
    ann.await("onClientMoveEvent", {bob.id(), 0, lobby, ENTER_VISIBILITY});
    EXPECT_THAT(bob.get(zvxclient_getChannelClientList, lobby), ElementsAre(ann.id(), bob.id()));
    EXPECT_EQ(bob.get(zvxclient_getClientVariableAsString, ann.id(), CLIENT_NICKNAME), "Ann");

    bob.update(CLIENT_NICKNAME, "Röbert | 2");
    ann.await("onUpdateClientEvent", {bob.id()});
    EXPECT_EQ(ann.get(zvxclient_getClientVariableAsString, bob.id(), CLIENT_NICKNAME), "Röbert | 2");
    // The update has sent all that was staged, so this flush finds nothing to do.
    EXPECT_EQ(zvxclient_flushClientSelfUpdates(bob.handler(), nullptr), ERROR_ok_0x0003);

    // Staged and flushed by hand, because update would hand the expected error to must.
    must(zvxclient_setClientSelfVariableAsString(bob.handler(), CLIENT_NICKNAME, "Ann"));
    EXPECT_EQ(bob.request(zvxclient_flushClientSelfUpdates), ERROR_nickname_is_already_in_use);

    // Asks for Bob's details before his version is read. Both users run on the same library, so
    // its own version is the expected one.
    must(ann.request(zvxclient_requestClientVariables, bob.id()));
    EXPECT_EQ(ann.get(zvxclient_getClientVariableAsString, bob.id(), CLIENT_VERSION),
              from_client(zvxclient_getClientLibVersion));

    bob.disconnect("Good night");
    // Bob's handler has no client ID to ask for after the disconnect, hence the one noted at
    // login. The new channel is 0, for nowhere.
    ann.await("onClientMoveEvent", {only_bob[0], lobby, 0, LEAVE_VISIBILITY, "Good night"});
    server.events().await("onClientDisconnectedEvent", {only_bob[0]});
    EXPECT_THAT(ann.get(zvxclient_getClientList), ElementsAre(ann.id()));
}

TEST_F(Session, AChannelIsCreatedEditedMovedAndDeleted) {
    // Channel 0 is the one to be created. Its ID becomes known only from the event that reports
    // it.
    must(zvxclient_setChannelVariableAsString(ann.handler(), 0, CHANNEL_NAME, "Chess"));
    must(zvxclient_setChannelVariableAsInt(ann.handler(), 0, CHANNEL_FLAG_PERMANENT, 1));
    must(ann.request(zvxclient_flushChannelCreation, 0));
    const auto chess = bob.await("onNewChannelCreatedEvent", {any, 0, ann.id(), "Ann"}).number(0);
    server.events().await("onChannelCreatedEvent", {ann.id(), chess});
    EXPECT_EQ(bob.get(zvxclient_getChannelVariableAsString, chess, CHANNEL_NAME), "Chess");

    // Long enough to be compressed and split.
    std::string description;
    // Makes 400 lines from "0 /" to "3159681 /", 3855 bytes in all. The varying numbers leave less
    // to compress than a repeated line would.
    for (int move = 0; move < 400; ++move) description += std::to_string(move * 7919) + " /\n";
    must(zvxclient_setChannelVariableAsString(bob.handler(), chess, CHANNEL_TOPIC, "Openings"));
    must(zvxclient_setChannelVariableAsString(bob.handler(), chess, CHANNEL_DESCRIPTION, description.c_str()));
    must(bob.request(zvxclient_flushChannelUpdates, chess));
    ann.await("onUpdateChannelEditedEvent", {chess, bob.id(), "Bob"});
    ann.await("onChannelDescriptionUpdateEvent", {chess});
    // The event before says only which channel's description has changed, so Ann asks for the text
    // before she reads it.
    must(ann.request(zvxclient_requestChannelDescription, chess));
    ann.await("onUpdateChannelEvent", {chess});
    EXPECT_EQ(ann.get(zvxclient_getChannelVariableAsString, chess, CHANNEL_TOPIC), "Openings");
    EXPECT_EQ(ann.get(zvxclient_getChannelVariableAsString, chess, CHANNEL_DESCRIPTION), description);

    const auto games = server.create_channel("Games");
    must(ann.request(zvxclient_requestChannelMove, chess, games, 0));
    bob.await("onChannelMoveEvent", {chess, games, ann.id()});
    EXPECT_EQ(bob.get(zvxclient_getParentChannelOfChannel, chess), games);

    // Nobody is in Games itself, but Bob is now in Chess below it, and that is enough for the
    // plain delete to be refused. The forced one removes both channels and puts Bob in the default
    // one.
    bob.move_to(chess);
    EXPECT_EQ(ann.request(zvxclient_requestChannelDelete, games, 0), ERROR_channel_not_empty);
    must(ann.request(zvxclient_requestChannelDelete, games, 1));
    bob.await("onDelChannelEvent", {games, ann.id()});
    EXPECT_THAT(bob.get(zvxclient_getChannelList), ElementsAre(server.default_channel()));
    EXPECT_EQ(bob.channel(), server.default_channel());
}

TEST_F(Session, ATemporaryChannelTakesItsCreatorAndEndsWithTheLastClient) {
    // No permanent flag is set, so the channel is temporary and its creator is moved into it.
    must(zvxclient_setChannelVariableAsString(ann.handler(), 0, CHANNEL_NAME, "Quick word"));
    must(zvxclient_setChannelVariableAsString(ann.handler(), 0, CHANNEL_PASSWORD, "psst"));
    must(ann.request(zvxclient_flushChannelCreation, 0));
    const auto channel = bob.await("onNewChannelCreatedEvent").number(0);
    EXPECT_EQ(ann.channel(), channel);
    EXPECT_EQ(bob.get(zvxclient_getChannelVariableAsInt, channel, CHANNEL_FLAG_PASSWORD), 1);

    // Sent directly, because move_to passes its answer to must and here an error is expected.
    EXPECT_EQ(bob.request(zvxclient_requestClientMove, only_bob.data(), channel, "hm"), ERROR_invalid_channel_password);
    bob.move_to(channel, "psst");
    // Bob still keeps the channel alive when Ann leaves. Only when he moves out is it empty, and
    // then it is deleted.
    ann.disconnect();
    bob.move_to(server.default_channel());
    bob.await("onDelChannelEvent", {channel});
}

TEST_F(Session, ASubscriptionShowsTheClientsOfAnotherChannel) {
    const std::array<std::uint64_t, 2> games{server.create_channel("Games"), 0};
    // Without a subscription, Ann sees only the clients of her own channel, so Bob vanishes from
    // her list when she moves him to Games.
    must(ann.request(zvxclient_requestChannelUnsubscribeAll));
    must(ann.request(zvxclient_requestClientMove, only_bob.data(), games[0], ""));
    bob.await("onClientMoveMovedEvent", {bob.id(), server.default_channel(), games[0], any, ann.id(), "Ann"});
    EXPECT_THAT(ann.get(zvxclient_getClientList), ElementsAre(ann.id()));

    must(ann.request(zvxclient_requestChannelSubscribe, games.data()));
    ann.await("onClientMoveSubscriptionEvent", {bob.id(), any, games[0], ENTER_VISIBILITY});
    EXPECT_EQ(ann.get(zvxclient_getChannelOfClient, bob.id()), games[0]);

    bob.move_to(server.default_channel());
    // Ann has to learn that Bob has left Games before she can ask how long it has been empty.
    ann.catch_up();
    EXPECT_GE(ann.get(zvxclient_getChannelEmptySecs, games[0]), 0);
}

TEST_F(Session, ATextReachesThoseItIsFor) {
    // Cyd sits in another channel, so only the text to the whole server may reach her.
    User cyd("Cyd", server, {.channel = server.create_channel("Elsewhere")});
    // Letters beyond ASCII, a bar, both slashes, quotes and a line break all have to arrive
    // unchanged.
    const std::string text = "Grüße | a/b \\ \"c\"\nnext line";
    must(ann.request(zvxclient_requestSendPrivateTextMsg, text.c_str(), bob.id()));
    must(ann.request(zvxclient_requestSendChannelTextMsg, "To the channel", ann.channel()));
    must(ann.request(zvxclient_requestSendServerTextMsg, "To all"));

    bob.await("onTextMessageEvent", {TEXT_TARGET_CLIENT, bob.id(), ann.id(), "Ann", any, text});
    bob.await("onTextMessageEvent", {TEXT_TARGET_CHANNEL, any, ann.id(), any, any, "To the channel"});
    // Takes Cyd's first text, whatever it says. The one to all was sent last, so a private or
    // channel text that had strayed to her would turn up here instead.
    EXPECT_EQ(cyd.await("onTextMessageEvent").text(5), "To all");
    server.events().await("onServerTextMessageEvent", {ann.id(), "To all"});
}

TEST_F(Session, AKickedClientCanComeBack) {
    const auto games = server.create_channel("Games");
    bob.move_to(games);
    must(ann.request(zvxclient_requestClientKickFromChannel, only_bob.data(), "Out"));
    bob.await("onClientKickFromChannelEvent",
              {bob.id(), games, server.default_channel(), any, ann.id(), "Ann", any, "Out"});

    must(ann.request(zvxclient_requestClientKickFromServer, only_bob.data(), "Away"));
    // Both hear of the kick: Bob as the one kicked, and Ann as one who could see him.
    for (User* user : {&ann, &bob}) {
        user->await("onClientKickFromServerEvent",
                    {only_bob[0], any, 0, LEAVE_VISIBILITY, ann.id(), "Ann", any, "Away"});
    }
    bob.await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED, ERROR_ok});
    // The function itself reports this error, so request returns it without waiting for an answer
    // that could not come.
    EXPECT_EQ(bob.request(zvxclient_requestSendServerTextMsg, "Unfair"), ERROR_not_connected);

    bob.connect(server);
    must(bob.request(zvxclient_requestSendServerTextMsg, "Back again"));
    ann.await("onTextMessageEvent", {any, any, bob.id(), "Bob", any, "Back again"});

    // A new login can bring a new client ID, so the list is made again and only_bob is not reused.
    const std::array<std::uint16_t, 2> bob_again{bob.id(), 0};
    must(zvxserver_clientsKickFromServer(server.id(), bob_again.data(), "By the host", 1));
    // The 0 in the inviter's place shows that no client did this, but the host.
    bob.await("onClientKickFromServerEvent", {bob_again[0], any, any, any, 0, any, any, "By the host"});
}

TEST_F(Session, ClientsLearnOfAnEditAndOfTheEndOfTheServer) {
    server.set(VIRTUALSERVER_NAME, "Renamed");
    ann.await("onServerEditedEvent");
    EXPECT_EQ(ann.get(zvxclient_getServerVariableAsString, VIRTUALSERVER_NAME), "Renamed");

    // The fixture's Server stops it again in its destructor, which ignores the result.
    must(zvxserver_stopVirtualServer(server.id()));
    for (User* user : {&ann, &bob}) {
        user->await("onServerStopEvent");
        user->await("onConnectStatusChangeEvent", {STATUS_DISCONNECTED});
    }
    // This server is destroyed at the end of the test, before the fixture's users are, so Ann
    // disconnects from it first.
    const Server next;
    ann.connect(next);
    ann.disconnect();
}

TEST_F(Session, TheFiguresOfConnectionsComeOnRequest) {
    EXPECT_EQ(ann.get(zvxclient_getConnectionVariableAsUInt64, 0, CONNECTION_SERVER_PORT), server.port());
    EXPECT_EQ(ann.get(zvxclient_getConnectionVariableAsString, 0, CONNECTION_SERVER_IP), "127.0.0.1");

    must(ann.request(zvxclient_requestConnectionInfo, ann.id()));
    ann.await("onConnectionInfoEvent", {ann.id()});
    // Nobody has spoken, so no speech packet can have been lost.
    EXPECT_EQ(ann.get(zvxclient_getConnectionVariableAsDouble, 0, CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH), 0);

    must(ann.request(zvxclient_requestConnectionInfo, bob.id()));
    // The server answers at once with its own half, and again when Bob has reported his.
    for (int answer = 0; answer < 2; ++answer) ann.await("onConnectionInfoEvent", {bob.id()});
    // Bytes that Bob has sent are in his own half of the figures, so this can be read only after
    // the second answer.
    EXPECT_GT(ann.get(zvxclient_getConnectionVariableAsUInt64, bob.id(), CONNECTION_BYTES_SENT_CONTROL), 0);
    must(zvxclient_cleanUpConnectionInfo(ann.handler(), bob.id()));
    double ping = 0;
    // Called directly, because get expects success, and here the figures have just been discarded.
    EXPECT_EQ(zvxclient_getConnectionVariableAsDouble(ann.handler(), bob.id(), CONNECTION_PING, &ping),
              ERROR_no_cached_connection_info);

    // The server adds up its traffic once a second.
    EXPECT_TRUE(eventually([&] {
        must(ann.request(zvxclient_requestServerConnectionInfo));
        ann.await("onServerConnectionInfoEvent");
        return ann.get(zvxclient_getServerConnectionVariableAsUInt64, CONNECTION_BYTES_RECEIVED_TOTAL) > 0;
    }));
}

} // namespace
} // namespace com::zentravox::test
