#include <cstring>
#include <future>

#include "client/connection/login_handshake.hpp"
#include "common/commands/parameter_parser.hpp"
#include "common/encryption/crypt.hpp"
#include "common/packet/incoming_packet.hpp"
#include "connection_fixture.hpp"

namespace com::zentravox::test {
namespace {

using Connecting = Connection_Fixture;

TEST_F(Connecting, TheLoginCarriesWhatTheHostGaveAndWhatItHadSet) {
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 1);
    handler->setClientSelfVariableAsUTF8String(CLIENT_META_DATA, "kept");
    auto request = login();
    request.default_channel = "Hall/Nook";
    request.server_password = "abc";
    request.hwid = "this machine";
    const std::string identifier = Crypt::getHashValue(request.identity->getPublicKey());
    ASSERT_EQ(handler->startConnection(std::move(request)), Error::ok);

    auto second = login();
    second.hwid = "another";
    EXPECT_EQ(handler->startConnection(std::move(second)), Error::failed_connection_initialization);

    const ParameterParser sent(commands().at(0));
    EXPECT_EQ(sent.command_name(), "clientinit");
    EXPECT_EQ(sent.getParamValue("client_default_channel"), "Hall/Nook");
    EXPECT_EQ(sent.getParamValue("client_server_password"), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    EXPECT_EQ(sent.getParamValue("client_meta_data"), "kept");
    EXPECT_EQ(sent.getParamValue("client_away"), "1");
    EXPECT_EQ(sent.getParamValue("hwid"), "this machine");
    EXPECT_FALSE(sent.existsParam("client_input_muted"));
    EXPECT_EQ(own(CLIENT_UNIQUE_IDENTIFIER), identifier);
    EXPECT_THAT(events(), ElementsAre("ConnectStatusChange 1 0"));
}

TEST_F(Connecting, TheWelcomeSetsTheOwnClientAndTheServer) {
    connect();
    events();
    commands();
    handler->setClientSelfVariableAsInt(CLIENT_INPUT_MUTED, 1);
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::not_connected);

    server.accept();
    EXPECT_THAT(tell("initserver acn=me1 aclid=7 pv=7 client_talk_power=3 client_myzentravox_id=acc "
                     "virtualserver_download_quota=-1 virtualserver_upload_quota=10485760"),
                ElementsAre("ConnectStatusChange 2 0", "ServerProtocolVersion 7"));
    EXPECT_THAT(commands(), ElementsAre("clientupdate client_input_muted=1 return_code=__1_"));
    EXPECT_EQ(handler->getClientID(), 7);
    EXPECT_EQ(own(CLIENT_NICKNAME) + own(CLIENT_TALK_POWER) + own(CLIENT_MYZENTRAVOX_ID), "me13acc");
    EXPECT_EQ(of_server(VIRTUALSERVER_DOWNLOAD_QUOTA), "4294967295");
    EXPECT_EQ(of_server(VIRTUALSERVER_UPLOAD_QUOTA), "10");
    EXPECT_EQ(of_server(VIRTUALSERVER_UNIQUE_IDENTIFIER), Crypt::getHashValue(server.identity.getPublicKey()));

    EXPECT_THAT(tell(welcome), IsEmpty());
    EXPECT_EQ(handler->protocolVersion(), 7);
}

TEST(BuildNumber, IsWhatFollowsTheColon) {
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"1.0.0 [Build: 14783]", 14783},
        {"x: 5", 5},
        {"v12", 12},
        {"1.0.0", 0},
        {"", 0},
        {"a:", 0},
        {"a: ]", 0},
        {"]", 0},
    };
    for (const auto& [version, build] : cases) EXPECT_EQ(client::build_number_of(version), build) << version;
}

TEST_F(Connecting, TheHostsPasswordHookIsNotTrustedToTerminate) {
    runtime.host.onClientPasswordEncrypt = [](std::uint64_t, const char* plain, char* encrypted, int size) {
        if (*plain) std::memset(encrypted, *plain, static_cast<std::size_t>(size));
    };
    EXPECT_EQ(handler->encryptClientPassword("x"), std::string(127, 'x'));
    EXPECT_EQ(handler->encryptClientPassword(""), "");
}

TEST_F(Connecting, TheIdentityCheckMayCallTheHandler) {
    static client::ServerConnectionHandler* checked;
    checked = handler.get();
    runtime.host.onCheckServerUniqueIdentifierEvent = [](std::uint64_t, const char*, int*) {
        checked->stopConnection("");
    };
    connect();
    EXPECT_THAT(events(), ElementsAre("ConnectStatusChange 1 0", ended()));
    EXPECT_THAT(commands(), IsEmpty());
}

TEST_F(Connecting, AFailureOfOneAttemptSparesTheNext) {
    static client::ServerConnectionHandler* checked;
    checked = handler.get();
    runtime.host.onCheckServerUniqueIdentifierEvent = [](std::uint64_t, const char*, int* cancel) {
        auto* const first = std::exchange(checked, nullptr);
        if (!first) return;
        first->stopConnection("");
        first->startConnection(login());
        *cancel = 1;
    };
    connect();
    EXPECT_THAT(events(), ElementsAre("ConnectStatusChange 1 0", ended(), "ConnectStatusChange 1 0"));
    EXPECT_THAT(commands(), ElementsAre(StartsWith("clientinit ")));
}

TEST_F(Connecting, AnInvalidCipherListStandsForBoth) {
    for (const std::string list : {"", "aes-128", "AES-128,"}) {
        handler->setClientSelfVariableAsUTF8String(CLIENT_ENCRYPTION_CIPHERS, list);
        connect();
        EXPECT_TRUE(log.contains("Ignored invalid client_encryption_ciphers " + list));
        EXPECT_TRUE(handler->getPacketHandler().asked_for_x25519());
        handler->stopConnection("");
    }
}

TEST_F(Connecting, AnAddressThatLeadsNowhereLeavesItDisconnected) {
    EXPECT_EQ(handler->startConnection(login_at("no such host", 9)), Error::failed_connection_initialization);
    EXPECT_EQ(handler->startConnection(login_at("127.0.0.1", 65536 + 9)), Error::failed_connection_initialization);
    EXPECT_TRUE(log.contains("invalid ip address/hostname + port no such host 9, error: "));
    EXPECT_EQ(handler->stopConnection(""), Error::not_connected);
    EXPECT_THAT(events(), IsEmpty());
}

TEST_F(Connecting, BracketsAroundAnAddressAreDropped) {
    ASSERT_EQ(handler->startConnection(login_at("[127.0.0.1]", 9)), Error::ok);
    EXPECT_THAT(commands(), ElementsAre(StartsWith("clientinit ")));
}

TEST_F(Connecting, APortThatIsTakenIsRefused) {
    const std::uint16_t taken = runtime.transport.get_local_bindings().at(0).get_port();
    Error error;
    const client::ServerConnectionHandler second(6, runtime.services(clock), taken, error);
    EXPECT_EQ(error, Error::unable_to_bind_network_port);
}

TEST_F(Connecting, SilenceEndsAnAttemptAndAConnectionOnceEach) {
    ASSERT_EQ(handler->startConnection(login()), Error::ok);
    run_for(60s, false);
    EXPECT_THAT(events(), ElementsAre("ConnectStatusChange 1 0", ended(Error::failed_connection_initialization)));

    establish();
    run_for(60s, false);
    EXPECT_THAT(events(), ElementsAre(ended(Error::connection_lost)));
    establish();
}

TEST_F(Connecting, ARefusedLoginIsReportedBeforeItsEnd) {
    connect();
    EXPECT_THAT(tell("error id=1028 msg=wrong"),
                ElementsAre("ConnectStatusChange 1 0", "ServerError 'wrong' 1028 null null", ended()));
    inject("dummy_connectfailed status=1797");
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_TRUE(log.contains("Got command data while disconnected, dropping"));
}

TEST_F(Connecting, WhatAnEndedConnectionWasStillHandingOverDoesNotReachTheNext) {
    log_in();
    const std::uint64_t ended_link = current_link();
    lose_connection();
    connect();
    EXPECT_THAT(events(), ElementsAre("ConnectStatusChange 1 0"));

    inject("channellist cid=1 cpid=0 channel_name=Lobby", ended_link);
    inject("dummy_connectfailed status=1797", ended_link);
    EXPECT_THAT(events(), IsEmpty());
    server.accept();
    EXPECT_THAT(tell(welcome), ElementsAre("ConnectStatusChange 2 0", "ServerProtocolVersion 8"));
}

// The end of the host's own stop says whether the goodbye, and so all that was asked for before it, went out.
TEST_F(Connecting, AGoodbyeThatIsNotAnsweredEndsByItselfAsAStop) {
    establish();
    EXPECT_EQ(handler->stopConnection(""), Error::ok);
    EXPECT_THAT(commands(), ElementsAre("clientdisconnect"));
    EXPECT_THAT(events(), IsEmpty());
    run_for(4s);
    EXPECT_THAT(events(), IsEmpty());
    run_for(3s);
    EXPECT_THAT(events(), ElementsAre(ended()));
}

// The goodbye's own give-up or the shutdown time ends it, whichever comes first; which that is depends on when in the
// engine's second the stop came.
struct A_Lost_Goodbye : Connection_Fixture, testing::WithParamInterface<std::chrono::milliseconds> {};

TEST_P(A_Lost_Goodbye, EndsByItselfAsAStopThatSentNotAll) {
    establish();
    run_for(GetParam());
    EXPECT_EQ(handler->stopConnection(""), Error::ok);
    run_for(7s, false);
    EXPECT_THAT(events(), ElementsAre(ended(Error::canceled)));
    EXPECT_THAT(commands(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AtAnyTimeOfASecond, A_Lost_Goodbye, testing::Values(0ms, 250ms, 500ms, 750ms));

// Pokes and chat notices have a queue of their own, which the goodbye must not leave behind.
TEST_F(Connecting, ALowPriorityRequestThatIsLostOnItsWayAtAStopGoesAgainBeforeTheGoodbye) {
    establish();
    const ParameterBuilder poke = ParameterBuilder("clientpoke").add("clid", 8).add("msg", "hi");
    ASSERT_EQ(handler->sendCommandLowPacket(poke, nullptr), Error::ok);
    discard_output();
    EXPECT_EQ(handler->stopConnection("Bye"), Error::ok);
    EXPECT_THAT(commands(), IsEmpty());
    run_for(1s);
    EXPECT_THAT(commands(), ElementsAre("clientpoke clid=8 msg=hi", "clientdisconnect reasonid=8 reasonmsg=Bye"));
    EXPECT_THAT(tell("notifyclientleftview cfid=1 ctid=0 reasonid=8 reasonmsg=Bye clid=7"),
                ElementsAre("ClientMove 7 1 0 2 'Bye'", ended()));
}

TEST_F(Connecting, AStopWhoseLowPriorityRequestNeverArrivesEndsAsAStopThatSentNotAll) {
    establish();
    ASSERT_EQ(handler->sendCommandLowPacket(ParameterBuilder("clientchatcomposing").add("clid", 8), nullptr),
              Error::ok);
    discard_output();
    EXPECT_EQ(handler->stopConnection(""), Error::ok);
    run_for_losing(7s, [](const Bytes& datagram) {
        return IncomingPacket(Role::server, datagram).getType() == Packet_Type::COMMAND_LOW;
    });
    EXPECT_THAT(events(), ElementsAre(ended(Error::canceled)));
    EXPECT_THAT(commands(), IsEmpty());
}

TEST_F(Connecting, NothingIsAskedForAfterAStop) {
    establish();
    EXPECT_EQ(handler->stopConnection("Bye"), Error::ok);
    handler->setClientSelfVariableAsInt(CLIENT_AWAY, 1);
    EXPECT_EQ(handler->updateSelfClient(nullptr), Error::not_connected);
    EXPECT_EQ(handler->stopConnection("Bye"), Error::not_connected);
    EXPECT_THAT(commands(), ElementsAre("clientdisconnect reasonid=8 reasonmsg=Bye"));
    EXPECT_THAT(tell("notifyclientleftview cfid=1 ctid=0 reasonid=8 reasonmsg=Bye clid=7"),
                ElementsAre("ClientMove 7 1 0 2 'Bye'", ended()));
    EXPECT_EQ(handler->stopConnection("Bye"), Error::not_connected);
}

TEST_F(Connecting, TheEndForgetsTheServerAndKeepsWhatTheHostSet) {
    establish();
    const ClientID bob[] = {8};
    handler->set_clients_mute(true, bob, nullptr);
    handler->allowWhispersFrom(8);
    handler->setClientSelfVariableAsUTF8String(CLIENT_USER_TAG, "tag");
    handler->setClientSelfVariableAsUTF8String(CLIENT_AWAY_MESSAGE, "lunch");
    handler->updateSelfClient(nullptr);
    lose_connection();

    EXPECT_EQ(handler->getClientID(), 0);
    EXPECT_EQ(handler->protocolVersion(), -1);
    EXPECT_EQ(of_channel(1, CHANNEL_NAME), "not connected");
    EXPECT_THAT(handler->getWhisperReceiveWhitelist(), IsEmpty());
    EXPECT_EQ(own(CLIENT_USER_TAG) + own(CLIENT_AWAY_MESSAGE), "lunch");

    establish("initserver acn=me aclid=7 pv=8 client_talk_power=0");
    EXPECT_EQ(of_client(8, CLIENT_IS_MUTED), "0");
    EXPECT_EQ(of_server(VIRTUALSERVER_NAME), "");
    EXPECT_THAT(tell("error id=0 msg=ok return_code=__1_"), ElementsAre(ended(Error::invalid_parameter)));
}

TEST_F(Connecting, AServerThatOutrunsTheHostLosesTheConnection) {
    // The path is repeated in each event, so that one command of 1 MiB makes 40.
    constexpr std::size_t mebibyte = 1 << 20;
    std::string listing = "notifyfilelist cid=1 path=" + std::string(mebibyte, 'p') + ' ';
    for (int file = 0; file < 40; ++file) listing += "name=f size=0 datetime=0 type=1|";
    listing.pop_back();
    static std::size_t listed;
    listed = 0;
    runtime.host.onFileListEvent = [](auto...) { ++listed; };
    establish();

    for (int round = 0; round < 2; ++round) {
        inject(listing);
        ASSERT_THAT(events(), IsEmpty());
    }
    EXPECT_EQ(std::exchange(listed, 0), 80U);

    std::promise<void> host_goes_on;
    runtime.callback_thread.post([signal = host_goes_on.get_future().share()] { signal.wait(); });
    for (int round = 0; round < 3; ++round) inject(listing);
    host_goes_on.set_value();
    EXPECT_THAT(events(), ElementsAre(ended(Error::out_of_memory)));
    EXPECT_EQ(listed, 64U);
    establish();
}

TEST_F(Connecting, DestructionSaysNothingToAnybody) {
    add_device("both");
    establish();
    handler->registerCaptureDevice("custom", "both");
    handler->registerPlaybackDevice("custom", "both");
    commands();
    const auto reference = handler->weak_reference();
    handler.reset();
    EXPECT_TRUE(reference.expired());
    EXPECT_THAT(commands(), IsEmpty());
    EXPECT_THAT(events(), IsEmpty());
}

} // namespace
} // namespace com::zentravox::test
