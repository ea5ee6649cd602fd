#include <sys/socket.h>

#include <tuple>
#include <vector>

#include "manager_fixture.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::serverlib {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using test::Tcp_Peer;

Error start_on(const std::vector<std::string>& addresses, std::uint16_t port) {
    Error error;
    const FileManager manager({}, addresses, port, error);
    return error;
}

TEST(Listener, SaysWhyItCannotListen) {
    const Tcp_Peer occupant = Tcp_Peer::listening();
    const std::string port = std::to_string(occupant.port());
    const test::Log_Capture log;
    EXPECT_EQ(start_on({"127.0.0.1", "files.example"}, 0), Error::invalid_parameter);
    EXPECT_EQ(start_on({"192.0.2.1%eth0"}, 0), Error::invalid_parameter);
    EXPECT_EQ(start_on({"127.0.0.1", "127.0.0.1"}, 0), Error::no_network_port_available);
    EXPECT_EQ(start_on({}, occupant.port()), Error::no_network_port_available);
    EXPECT_TRUE(log.contains("bind failed on 0.0.0.0:" + port + "; reason: "));
    EXPECT_FALSE(log.contains("listening on"));

    EXPECT_FALSE(start_on({"127.0.0.2", "127.0.0.3"}, occupant.port()));
    EXPECT_TRUE(log.contains("listening on 127.0.0.2:" + port + ", 127.0.0.3:" + port));
}

TEST(Listener, OffersTheAddressesThatSuitAClient) {
    const auto at = [](const std::string& text) { return ZV_Endpoint_Both::parse(text, 0).value(); };
    const Listen_Endpoints everywhere{1, {at("0.0.0.0"), at("2001:db8::1")}};
    const Listen_Endpoints some{1, {at("127.0.0.1"), at("192.0.2.1"), at("169.254.0.1"), at("fe80::1")}};
    const std::tuple<const Listen_Endpoints&, const char*, const char*, const char*> cases[] = {
        {everywhere, "198.51.100.7", "192.0.2.9", ""},
        {everywhere, "::1", "::1", "2001:db8::1"},
        {some, "127.0.0.1", "127.0.0.2", "127.0.0.1"},
        {some, "127.0.0.1", "127.0.0.1", ""},
        {some, "198.51.100.7", "192.0.2.9", "192.0.2.1,169.254.0.1"},
        {some, "198.51.100.7", "192.0.2.1", ""},
        {some, "fe80::7", "fe80::2", "fe80::1"},
        {some, "2001:db8::7", "2001:db8::1", ""},
    };
    for (const auto& [listening, client, server, offer] : cases) {
        EXPECT_EQ(listenAddressesFor(listening, at(client), at(server)), offer) << client << " at " << server;
    }
}

TEST_F(Server_Transfers, AKeyOpensOneConnectionFromAnywhere) {
    const Started transfer = upload("a", 6);
    EXPECT_EQ(connect(std::string(32, '?')).await_end(), End::reset);

    const Tcp_Peer first = connect(transfer.key + "abc", "127.0.0.9");
    await_bytes(transfer, 3);
    EXPECT_EQ(connect(transfer.key).await_end(), End::reset);
    first.send("def");
    first.end_sending();
    EXPECT_EQ(ending().status, Error::file_transfer_complete);
    EXPECT_EQ(connect(transfer.key).await_end(), End::reset);
    EXPECT_EQ(test::read_file(folder / "a"), "abcdef");
}

TEST_F(Server_Transfers, AKeyThatOpensNoTransferIsRefusedWithAReset) {
    // An empty upload has sent all it has with its key, and would take a plain close for the server's word that it
    // stored the file.
    const Started stopped = upload("a", 0);
    const Started interrupted = upload("b", 0);
    manager.stopTransfer(stopped.id, false);
    ending();
    manager.removeVirtualServer(1);
    ending();

    for (const std::string& key : {stopped.key, interrupted.key}) {
        const Tcp_Peer peer = connect(key);
        peer.end_sending();
        EXPECT_EQ(peer.await_end(), End::reset) << key;
    }
}

TEST_F(Server_Transfers, AKeyMayComeInPieces) {
    const Started transfer = upload("a", 3);
    const Tcp_Peer peer = connect(transfer.key.substr(0, 7));
    connect(std::string(32, '?')).await_end(); // Connections are served in order.
    peer.send(transfer.key.substr(7) + "abc");
    await_bytes(transfer, 3);
    EXPECT_EQ(test::read_file(folder / "a"), "abc");
}

TEST_F(Server_Transfers, AShortKeyIsGivenTwoSeconds) {
    const Started transfer = upload("a", 6);
    const Tcp_Peer slow = connect(transfer.key.substr(0, 31));
    connect(std::string(32, '?')).await_end(); // Connections are accepted in order.
    EXPECT_TRUE(slow.is_quiet());
    clock.advance(2s);
    EXPECT_EQ(slow.await_end(), End::reset) << "a plain close would tell an uploader that its file is stored";

    EXPECT_TRUE(events.empty());
    clock.advance(8001ms);
    EXPECT_EQ(ending().status, Error::could_not_open_file_transfer_connection);
}

TEST_F(Server_Transfers, AKeyCutShortByTheEndOfStreamIsRefusedWithAReset) {
    const Started transfer = upload("a", 0);
    const Tcp_Peer peer = connect(transfer.key.substr(0, 31));
    peer.end_sending();
    EXPECT_EQ(peer.await_end(), End::reset);
    EXPECT_TRUE(events.empty());
}

TEST_F(Server_Transfers, StrangersShareTwentyPlacesAndCrowdOutNoClient) {
    const Started transfer = upload("a", 3);
    std::vector<Tcp_Peer> strangers;
    for (int count = 0; count < 20; ++count) strangers.push_back(connect("", "127.0.0.9"));
    EXPECT_EQ(connect("", "127.0.0.8").await_end(), End::reset);
    EXPECT_THAT(strangers, Each(Property(&Tcp_Peer::is_quiet, true)));

    const Tcp_Peer client = connect();
    EXPECT_EQ(connect().await_end(), End::reset) << "a transfer reserves one place only";
    client.send(transfer.key + "abc");
    await_bytes(transfer, 3);

    manager.stop();
    for (const Tcp_Peer& stranger : strangers) EXPECT_EQ(stranger.await_end(), End::reset);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(ending().status, Error::file_transfer_interrupted);
}

std::uint16_t port_of(int descriptor) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const bool is_bound = getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    return is_bound && address.sin_family == AF_INET ? ntohs(address.sin_port) : 0;
}

TEST_F(Server_Transfers, AFailingAcceptIsRetriedAtThePaceOfTheTick) {
    const Started transfer = upload("a", 3);
    int listening = 0;
    while (port_of(listening) != manager.listenEndpoints().port) ++listening;

    // From now on every accept fails at once, as it does for want of descriptors.
    const test::Log_Capture log;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(shutdown(listening, SHUT_RD), 0);
    EXPECT_TRUE(test::eventually([&] { return log.records().size() >= 4; }));
    EXPECT_GE(std::chrono::steady_clock::now() - began, 2 * 62ms);
    EXPECT_TRUE(log.contains("Error accepting filetransfer "));

    ASSERT_EQ(listen(listening, 1), 0);
    Tcp_Peer::connect_to(port_of(listening)).send(transfer.key + "abc");
    EXPECT_EQ(ending().status, Error::file_transfer_complete);
}

} // namespace
} // namespace com::zentravox::serverlib
