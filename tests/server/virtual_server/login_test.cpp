/*
 * Checks how a login is accepted, placed in a channel or refused, on a server where ann, bob and
 * eve are already clients 1 to 3. Most tests call join() with extra login parameters and then read
 * the login result, the messages that the newcomer and the others received, and the events of the
 * host. Property changes go through a set call followed by a flush before the next login. The last
 * test addresses the version verifier directly, without a login.
 */
#include "server/virtual_server/core/server_context.hpp"
#include "server/virtual_server/fixture.hpp"

namespace com::zentravox::test {
namespace {

using Login = Running_Server;

// Joe enters channel 4 by the path c2/c3/c4, so channels 2, 3 and 4 are listed before his own
// entry, together with Ann, who waits in 4. The other five channels follow as a message of four
// and a message of one.
TEST_F(Login, TheClientLearnsItsWayFirstThenTheRestInFours) {
    for (int number = 0; number < 3; ++number)
        ann.send(concat("channelcreate channel_flag_permanent=1 channel_name=extra", number));
    ann.send("clientmove cid=4 clid=0");
    forget();

    Test_Client& joe = join("Joe", "client_default_channel=c2\\/c3\\/c4");
    std::vector<std::string> outline;
    for (const auto& text : joe.take()) {
        const ParameterParser command(text);
        std::string& line = outline.emplace_back(command.command_name());
        // A command may carry several parameter sets, such as one per channel. Their IDs are
        // gathered into one outline line, so "channellist 2 3 4" is one message with three sets.
        for (const auto& set : MultiParameterParser(command)) {
            for (const auto id : {"cid", "clid", "aclid", "pv"})
                line += set.existsParam(id) ? " " + set.getParamValue(id) : "";
            line += set.existsParam("es") ? "(empty)" : "";
        }
    }
    EXPECT_THAT(outline, ElementsAre("initserver 4 8", "channellist 2 3 4", "notifycliententerview 1 4",
                                     "channellist 1 5 6 7", "channellist 8", "channellistfinished"));
    // Ann shares channel 4 with Joe and hears him come from channel 0, that is from outside; Bob
    // hears nothing.
    EXPECT_THAT(ann.take(), ElementsAre(StartsWith("notifycliententerview cfid=0 ctid=4 reasonid=0 clid=4 ")));
    EXPECT_THAT(bob.take(), IsEmpty());
    EXPECT_THAT(host.events, ElementsAre("onClientConnected 4 4"));
    EXPECT_EQ(server_property(VIRTUALSERVER_CLIENTSONLINE), "4");
    EXPECT_EQ(server_property(VIRTUALSERVER_CLIENT_CONNECTIONS), "4");
}

TEST_F(Login, ATakenNicknameGetsTheSmallestFreeNumber) {
    EXPECT_THAT(join("Ann").take().front(), HasSubstr(" acn=Ann1 "));
    EXPECT_THAT(join("Ann").take().front(), HasSubstr(" acn=Ann2 "));

    // The test logins share one public key and thus one unique identifier, so the lookup finds all
    // five clients. The unknown "nobody" adds none, and the null pointer ends the list.
    const std::string identity = Crypt::getHashValue(Memory_Login::public_key);
    std::vector<ClientID> clients;
    server->getClientIDsFromUIDs(std::array<const char*, 3>{"nobody", identity.c_str(), nullptr}.data(), clients);
    EXPECT_THAT(clients, ElementsAre(1, 2, 3, 4, 5));
}

// Refusals must leave state() as it was and tell the other clients nothing. Refusals for the
// version also send the client an error message; the others are seen in the login result alone.
TEST_F(Login, RefusalsLeaveNothingBehind) {
    server->setVirtualServerVariableAsInt(VIRTUALSERVER_MIN_ANDROID_VERSION, 1500000000);
    server->flushVirtualServerVariable();
    forget();
    const std::string before = state();

    const std::string outdated =
        "error id=522 msg=client\\sversion\\soutdated,\\splease\\supdate extra_msg=error,\\syour";
    // An empty "told" means that no message is expected. In the outdated cases the signature is
    // good, but the build is too low (1373587199 is one short) or, without the "[Build: ...]"
    // form, not accepted as one. The Android case, 1400000000, falls below the 1500000000 set
    // above.
    const struct {
        std::string parameters;
        Error result;
        std::string told = {};
    } cases[] = {
        {"client_nickname=no", Error::invalid_parameter_size},
        {"client_talk_power=9", Error::invalid_parameter},
        {"client_type=1", Error::invalid_parameter},
        {"client_unique_identifier=admin", Error::invalid_parameter},
        {"client_myzentravox_id=x", Error::invalid_parameter},
        {"client_key_offset=many", Error::convert_error},
        {"client_version=2.0.0\\s[Build:\\s1767225600]", Error::ok_0x0004, "error id=525 "},
        {signed_version("Linux", "1 [Build: 1373587199]"), Error::ok_0x0004, outdated},
        {signed_version("Linux", "1767225600"), Error::ok_0x0004, outdated},
        {signed_version("Android", "1 [Build: 1400000000]"), Error::ok_0x0004, outdated},
    };
    for (const auto& [parameters, result, told] : cases) {
        Test_Client& client = join("Joe", parameters);
        EXPECT_EQ(client.login_result, result) << parameters;
        const auto replies = client.take();
        EXPECT_EQ(replies.size(), told.empty() ? 0U : 1U) << parameters;
        EXPECT_THAT(replies, testing::Each(StartsWith(told)));
    }
    EXPECT_EQ(state(), before);
    EXPECT_THAT(ann.take(), IsEmpty());
    // The lower-case platform name is not held to the Android minimum of 1500000000, so build
    // 1373587200 passes, one above the refused Linux build.
    EXPECT_EQ(join("Joe", signed_version("android", "1 [Build: 1373587200]")).login_result, Error::ok);
}

TEST_F(Login, TheIdentityMustReachTheSecurityLevel) {
    server->setVirtualServerVariableAsInt(VIRTUALSERVER_NEEDED_IDENTITY_SECURITY_LEVEL, 10);
    server->flushVirtualServerVariable();
    EXPECT_THAT(join("Joe").take(), ElementsAre(AllOf(StartsWith("error id=519 "), EndsWith(" extra_msg=10"))));
    // The offset belongs to one particular key, so it has to be searched for the same key that
    // Memory_Login presents.
    const auto offset = Crypt::getHashCashOffset(Memory_Login::public_key, 1, 10);
    EXPECT_EQ(join("Joe", concat("client_key_offset=", offset)).login_result, Error::ok);
}

TEST_F(Login, ASecondLoginOnOneConnectionIsRefused) {
    // This login wraps Ann's connection, whose awaits_login() is already false, and finish()
    // overwrites her login result with the refusal.
    server->post_client_init(std::make_shared<Memory_Login>(network, ann),
                             ParameterParser("clientinit client_nickname=Twin"));
    work();
    EXPECT_EQ(ann.login_result, Error::connection_lost);
    EXPECT_EQ(server->getClientList().size(), 3U);
}

TEST_F(Login, ARefusedStrangerHoldsNoClientID) {
    server->setVirtualServerVariableAsInt(VIRTUALSERVER_MAXCLIENTS, 3);
    server->flushVirtualServerVariable();
    EXPECT_EQ(join("Joe").login_result, Error::server_maxclient_reached);
    EXPECT_EQ(server_property(VIRTUALSERVER_CLIENTSONLINE), "3");
    ASSERT_EQ(eve.send("clientdisconnect"), Error::ok);

    // Only the tree can tell a free ID from a resting one without sixty thousand logins.
    server->post(0, 0, [&](server::Server_Context& context) {
        // ID 3 was given up by Eve a moment ago and is still withheld, while ID 4, which the
        // refused Joe might have used up, must be free.
        EXPECT_EQ(context.tree->newClient(3, 1, Variables(registeredClientVariables())).second,
                  Error::invalid_client_id);
        EXPECT_EQ(context.tree->newClient(4, 1, Variables(registeredClientVariables())).second, Error::ok);
        // Takes the probe out again, since no login stands behind it.
        context.tree->discard_client(4);
    });
    work();
}

// A wrong password or an unknown channel name puts the client into channel 1 instead. With the
// right password the first Joe fills the single place in channel 5, and the next one is refused
// outright rather than sent to channel 1.
TEST_F(Login, AWrongChannelPasswordLeadsToTheDefaultChannelButAFullChannelRefuses) {
    ann.send("channeledit cid=5 channel_password=" + sent("open") +
             " channel_maxclients=1 channel_flag_maxclients_unlimited=0");
    const std::string wish = "client_default_channel=c5 client_default_channel_password=";
    EXPECT_EQ(channel_of(join("Joe", wish + sent("wrong"))), 1U);
    EXPECT_EQ(channel_of(join("Joe", "client_default_channel=nowhere")), 1U);
    EXPECT_EQ(channel_of(join("Joe", wish + sent("open"))), 5U);
    EXPECT_EQ(join("Joe", wish + sent("open")).login_result, Error::channel_maxclient_reached);
}

TEST_F(Login, TheHostsAnswerReplacesThePasswordCheck) {
    server->setVirtualServerVariableAsString(VIRTUALSERVER_PASSWORD, "secret");
    server->flushVirtualServerVariable();
    // The host sees the password text just as the client sent it, along with the client ID. Its ok
    // admits "token" although the password is "secret", and its flood_ban turns away even the
    // right password.
    host.answer("serverPasswordCheck", Error::ok);
    EXPECT_EQ(join("Joe", "client_server_password=token").login_result, Error::ok);
    EXPECT_THAT(host.questions, Contains("serverPasswordCheck 4 token"));
    host.answer("serverPasswordCheck", Error::flood_ban);
    EXPECT_EQ(join("Joe", "client_server_password=" + sent("secret")).login_result, Error::flood_ban);
}

TEST_F(Login, TheHostHearsOfALeavingOnlyIfItHasAcceptedTheComing) {
    host.answer("onClientConnected", Error::flood_ban);
    EXPECT_EQ(join("Joe").login_result, Error::flood_ban);
    EXPECT_THAT(host.take_events(), ElementsAre("onClientConnected 4 1"));

    // Without this the host would go on refusing, and the login would not reach the failing
    // acceptConnection.
    host.reactions.clear();
    network.accept_result = Error::connection_lost;
    EXPECT_EQ(join("Joe").login_result, Error::connection_lost);
    // This login has ID 5, so the one that the host refused had used up ID 4. The host accepted
    // this client, so it must also hear that it is gone.
    EXPECT_THAT(host.take_events(), ElementsAre("onClientConnected 5 1", "onClientDisconnected 5 1 3"));
    EXPECT_THAT(ann.take(), IsEmpty());
}

TEST_F(Login, AWebClientNeedsItsSessionAndKeepsItsIdentity) {
    // No test client has this endpoint, so session_identity() returns nothing and the login is
    // refused.
    const ParameterParser command("clientinit client_nickname=Web");
    EXPECT_EQ(server->processClientInitLocked(*ZV_Endpoint_Both::parse("203.0.113.1", 1), web, command).error,
              Error::connection_lost);

    Test_Client& browser = join_from_web("Web");
    EXPECT_EQ(client_property(browser, CLIENT_UNIQUE_IDENTIFIER), "web-identity");
    // This is the answer of Memory_Transport::store_connection_info, which looks up clients that
    // are not web clients.
    EXPECT_EQ(browser.send("setconnectioninfo"), Error::invalid_client_id);
    EXPECT_EQ(browser.send("connectioninfoautoupdate"), Error::ok);
}

TEST_F(Login, VersionSignaturesAreCachedWithTheirSignatureAndFailuresAreRationed) {
    const ParameterParser good(signed_version("Linux", "1"));
    const std::string signature = good.getParamValue("client_version_sign");
    const std::string forged = Crypt::encodeBase64(Bytes(64, 1));
    ASSERT_EQ(verifier.verify("Linux", "1", signature), Error::ok);
    // A signature of 63 bytes gives a different error from one of 64 bytes that does not match.
    EXPECT_EQ(verifier.verify("Linux", "1", Crypt::encodeBase64(Bytes(63))), Error::undefined_error);
    // This failure does not use up the ration: the loop below still gets its ten checks, and the
    // counter reads 10 afterwards.
    EXPECT_EQ(verifier.verify("Linux", std::string(96, '1'), signature), Error::client_is_modified);

    for (int failure = 0; failure < 10; ++failure)
        EXPECT_EQ(verifier.verify("Linux", "1", forged), Error::client_is_modified);
    EXPECT_EQ(verifier.verify("Linux", "1", forged), Error::can_not_verify_client_at_this_moment);
    // The pair of version and signature that passed before is still accepted while failures are
    // rationed. The same version with the forged signature was not, so the cache must take the
    // signature into account.
    EXPECT_EQ(verifier.verify("Linux", "1", signature), Error::ok);
    // Taking the counter also resets it, which is why the next forged signature is checked again
    // instead of being put off.
    EXPECT_EQ(verifier.takeTickCounter(), 10);
    EXPECT_EQ(verifier.verify("Linux", "1", forged), Error::client_is_modified);
}

} // namespace
} // namespace com::zentravox::test
