/*
 * Runs a virtual server through starting, failing to start and stopping, and checks what remains
 * in three places: the events the host recorded, the server's properties and the status registry.
 * Planned channels, host answers and network results are set up before start(), because the start
 * reads them. Failed starts and stops are judged largely by absence: no further events, no status,
 * no bound transport. The last test leaves the server out and drives the status registry directly.
 */
#include <filesystem>
#include <future>

#include "server/virtual_server/fixture.hpp"
#include "server/virtual_server/status_registry.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox::test {
namespace {

namespace status = server::VirtualServerStatus;
using Lifecycle = Server_Test;

// No key pair is passed, so the start makes one and raises onVirtualServerCreated before
// onVirtualServerStarted. Values that are too low are raised: a banner interval of 59 reads back
// as 60, and a minimum iOS version of 5 as 1373587200.
TEST_F(Lifecycle, ANewServerMakesItsKeysAndADefaultChannel) {
    const Log_Capture log;
    ASSERT_EQ(start("virtualserver_hostbanner_gfx_interval=59 virtualserver_min_ios_version=5"), Error::ok);

    EXPECT_THAT(host.events, ElementsAre("onVirtualServerCreated", "onVirtualServerStarted 1"));
    EXPECT_EQ(status::toString(server_id), "online");
    EXPECT_EQ(channel_property(1, CHANNEL_NAME), "Default Channel");
    EXPECT_EQ(server_property(VIRTUALSERVER_ID), "7");
    EXPECT_EQ(server_property(VIRTUALSERVER_IP), "192.0.2.1, 192.0.2.2");
    EXPECT_EQ(server_property(VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL), "60");
    EXPECT_EQ(server_property(VIRTUALSERVER_MIN_IOS_VERSION), "1373587200");
    EXPECT_EQ(Crypt::decodeBase64(server_property(VIRTUALSERVER_PROTOCOL_VERIFY_KEYPAIR), 100)->size(), 64U);
    EXPECT_TRUE(log.contains("listening on 192.0.2.1:9987"));
}

TEST_F(Lifecycle, TheSameKeyPairGivesTheSameIdentityAndStoredPasswordsStayValid) {
    ASSERT_EQ(start("virtualserver_password=secret"), Error::ok);
    const auto identifier = server_property(VIRTUALSERVER_UNIQUE_IDENTIFIER);
    const auto uuid = server_property(VIRTUALSERVER_UUID);
    // Both values go back into a parameter string below, so they are escaped first; a raw space
    // would end the value early.
    const auto stored = ParameterStrings::escapeString(server_property(VIRTUALSERVER_PASSWORD));
    const auto key_pair = ParameterStrings::escapeString(server_property(VIRTUALSERVER_KEYPAIR));
    server.reset();
    forget();

    // The password passed below is already in its stored form. Hashing it once more would make the
    // login with "secret" fail.
    options.passwords = server::Password_Form::stored;
    ASSERT_EQ(start(concat("virtualserver_keypair=", key_pair, " virtualserver_password=", stored)), Error::ok);
    // With a key pair supplied the server counts as an existing one, so onVirtualServerCreated is
    // missing here.
    EXPECT_THAT(host.events, ElementsAre("onVirtualServerStarted 1"));
    EXPECT_EQ(server_property(VIRTUALSERVER_UNIQUE_IDENTIFIER), identifier);
    EXPECT_EQ(server_property(VIRTUALSERVER_UUID), uuid);
    EXPECT_EQ(join("Ann").login_result, Error::invalid_server_password);
    EXPECT_EQ(join("Ann", "client_server_password=" + sent("secret")).login_result, Error::ok);
}

// Channels 3 and 4 are not permanent and go, since semi-permanent is not enough to survive a
// start; 5 is not permanent either but stays because of its delete delay. Channel 6 was not
// planned: the start adds it under the ID after the highest planned one. Codec 2 becomes 4 and
// codec 3 becomes 5.
TEST_F(Lifecycle, TheStartUpdatesCodecsAndDropsChannelsThatDoNotLast) {
    plan_channel(1, 0, "channel_codec=2");
    plan_channel(2, 0, "channel_codec=3");
    plan_channel(3, 0, "channel_flag_permanent=0");
    plan_channel(4, 0, "channel_flag_permanent=0 channel_flag_semi_permanent=1");
    plan_channel(5, 0, "channel_flag_permanent=0 channel_delete_delay=10");
    ASSERT_EQ(start("virtualserver_codec_encryption_mode=2"), Error::ok);

    EXPECT_THAT(server->getChannelList(), testing::UnorderedElementsAre(1, 2, 5, 6));
    EXPECT_EQ(channel_property(1, CHANNEL_CODEC), "4");
    EXPECT_EQ(channel_property(2, CHANNEL_CODEC), "5");
    EXPECT_EQ(channel_property(6, CHANNEL_CODEC_IS_UNENCRYPTED), "0");
    join("Ann");
}

TEST_F(Lifecycle, AnInvalidCipherListFallsBackOnAes256) {
    const Log_Capture log;
    ASSERT_EQ(start("virtualserver_encryption_ciphers=AES-256,\\sAES-128"), Error::ok);
    EXPECT_EQ(network.ciphers, 0b11);
    // One unknown name discards the whole list, the valid AES-128 included. Both ciphers together
    // gave the mask 0b11, the fallback gives 0b10.
    ASSERT_EQ(start("virtualserver_encryption_ciphers=AES-128,ROT13"), Error::ok);
    EXPECT_EQ(network.ciphers, 0b10);
    EXPECT_TRUE(log.contains("Ignored invalid virtualserver_encryption_ciphers AES-128,ROT13"));
}

TEST_F(Lifecycle, AFailedStartRaisesNothingAndLeavesNoStatus) {
    const Log_Capture log;
    EXPECT_EQ(start("virtualserver_keypair=junk"), Error::invalid_parameter);
    EXPECT_EQ(start("virtualserver_protocol_verify_keypair=c2hvcnQ="), Error::invalid_parameter);

    host.answer("hashPassword", Error::crypto_error);
    EXPECT_EQ(start("virtualserver_password=secret"), Error::crypto_error);

    // Memory_Transport::start returns this result, so here the failure comes from the transport
    // and not from the parameters.
    network.bind_result = Error::port_already_in_use;
    EXPECT_EQ(start(), Error::port_already_in_use);
    EXPECT_TRUE(log.contains("bind failed on 192.0.2.1:9987, 192.0.2.2:9987"));

    // Channel 2 is planned under channel 9, which does not exist. The bind result is not cleared
    // in this test, yet the channel error is what comes back, so the channels are checked before
    // the transport starts.
    plan_channel(2, 9);
    EXPECT_EQ(start(), Error::invalid_channel_id);
    // Destroying the server before the check also catches events raised during destruction.
    server.reset();
    EXPECT_THAT(host.events, IsEmpty());
    EXPECT_EQ(status::get(server_id), status::unknown);
}

TEST_F(Lifecycle, FileTransferGivesEveryChannelADirectory) {
    const Temp_Folder folder;
    const auto base = folder.path() / "virtualserver_7";
    host.has_file_transfer = true;
    ASSERT_EQ(start("virtualserver_filebase=" + ParameterStrings::escapeString(base.string())), Error::ok);
    Test_Client& ann = join("Ann");
    EXPECT_EQ(ann.send("channelcreate channel_name=new channel_flag_permanent=1"), Error::ok);
    for (const ChannelID channel : {1, 2}) {
        EXPECT_EQ(channel_property(channel, CHANNEL_FILEPATH), base / concat("channel_", channel));
        EXPECT_TRUE(is_directory(base / concat("channel_", channel)));
    }

    // A refused path is tolerated for a new channel, which is created with an empty path, but it
    // makes a server start fail.
    host.answer("transformFilePath", Error::invalid_file_permissions);
    EXPECT_EQ(ann.send("channelcreate channel_name=fileless"), Error::ok);
    EXPECT_EQ(channel_property(3, CHANNEL_FILEPATH), "");
    EXPECT_EQ(start(), Error::invalid_file_path);
    // The one pair belongs to the first server; the refused start must not have registered itself.
    EXPECT_THAT(host.events, AllOf(Contains("addVirtualServer").Times(1), Contains("removeVirtualServer").Times(1)));
}

using Stopping = Running_Server;

TEST_F(Stopping, EachClientHearsOnlyOfItselfAndQueuedCommandsAreDropped) {
    ASSERT_EQ(bob.send("channelcreate channel_name=temporary"), Error::ok);
    forget();
    // The command is still queued when stop() comes, so the later work() must produce no reply
    // with return_code 1.
    ann.post("channelcreate channel_name=late return_code=1");
    server->stop("Back soon");
    work();

    EXPECT_THAT(ann.take(), ElementsAre("notifyclientleftview cfid=1 ctid=0 reasonid=11 reasonmsg=Back\\ssoon clid=1"));
    EXPECT_TRUE(ann.got_final_packet);
    // Bob leaves from channel 6 because creating the temporary channel moved him into it.
    EXPECT_THAT(host.events, testing::UnorderedElementsAre("onClientDisconnected 1 1 11", "onClientDisconnected 2 6 11",
                                                           "onClientDisconnected 3 1 11", "onVirtualServerStopped 6",
                                                           "onVirtualServerDestroyed"));
    EXPECT_FALSE(network.is_bound);
    EXPECT_EQ(status::get(server_id), status::unknown);
}

TEST_F(Stopping, AStoppedServerRefusesEverythingAndStopsOnlyOnce) {
    server->stop();
    EXPECT_THAT(eve.take(), ElementsAre(HasSubstr("reasonmsg=Server\\sShutdown!")));
    forget();

    ChannelID created = 0;
    server->setChannelVariableAsString(0, CHANNEL_NAME, "late");
    EXPECT_EQ(server->flushChannelCreation(0, created), Error::invalid_channel_id);
    EXPECT_EQ(server->clientMove(std::array{ann.id}, 2), Error::invalid_channel_id);
    EXPECT_EQ(join_from_web("Late").login_result, Error::server_got_an_invalid_status_for_this_operation);
    // Unlike the calls above, flushing a server property still answers ok after the stop, but it
    // raises no event.
    server->setVirtualServerVariableAsString(VIRTUALSERVER_ENCRYPTION_CIPHERS, "AES-128");
    EXPECT_EQ(server->flushVirtualServerVariable(), Error::ok);
    tick(1s);
    server.reset();
    EXPECT_THAT(host.events, IsEmpty());
}

TEST(StatusRegistry, WaitersSeeChangesAndAbsence) {
    EXPECT_EQ(status::toString(1), "unknown");
    // An ID without an entry ends the wait with true, although the status asked for was not
    // reached.
    EXPECT_TRUE(status::waitForStatus(1, status::online, 0ms));

    status::set(1, status::shutting_down);
    EXPECT_FALSE(status::isOnline(1));
    EXPECT_FALSE(status::waitUntilGone(1, 0ms));
    EXPECT_TRUE(status::waitForStatus(1, status::shutting_down, 0ms));
    status::set(1, static_cast<status::Status>(7));
    EXPECT_EQ(status::toString(1), "invalid");

    // The erase below must wake this waiter; a missed wake-up shows as false after 60 seconds
    // instead of hanging.
    auto gone = std::async(std::launch::async, [] { return status::waitUntilGone(1, 60s); });
    // The result is not fetched, but the destructor of a future from std::async blocks until its
    // task ends, so the test cannot finish before waitUntilEmpty returns. Entries left by other
    // tests would hold it up.
    auto empty = std::async(std::launch::async, status::waitUntilEmpty);
    status::erase(1);
    EXPECT_TRUE(gone.get());
}

} // namespace
} // namespace com::zentravox::test
