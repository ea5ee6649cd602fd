/*
 * Sends real datagrams over the loopback between a UDPClient and a Plain_Udp_Server and checks
 * what each side receives. The fixture starts the client and keeps its first socket, through which
 * the tests reach a server that has bound sockets for an owner and runs. Incoming packets are
 * handed to an Owner, which posts them to a mailbox, and the test body waits on that mailbox to
 * keep in step with the receiving threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "client/net/udp_client.hpp"
#include "common/net/local_addresses.hpp"
#include "support/log_capture.hpp"
#include "support/transport/engine_pair.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

struct Owner final : TransmissionReceiveBase {
    void inPacket(IncomingPacket packet) override {
        if (packet.getPacketAsString() == "throw") throw std::runtime_error("thrown");
        packets.post(std::move(packet));
        // Comes after the post, so a test can hold the packet while this call is still running;
        // the removal test depends on that.
        if (then) then();
    }
    void packetSend(std::unique_ptr<OutgoingPacket>, std::uint64_t) override {}
    void onRemoveConnection_clid(std::uint16_t) override {}
    Client_Addresses get_client_src_dst_ip(std::uint64_t, std::uint16_t) override { return {}; }

    std::string next_text() { return packets.next().value().getPacketAsString(); }

    Mailbox<IncomingPacket> packets;
    std::function<void()> then;
};

void send(Transmission& transmission, std::string_view text, const Packet_Origin& route) {
    Bytes datagram = to_bytes(bytes_of(text));
    transmission.sendData(datagram, route);
}

class Udp : public testing::Test {
protected:
    Udp() {
        client.run();
        client_socket = client.registerClientPort(client_owner).at(0);
    }

    Packet_Origin route_to(const UDPSocketData& socket, const std::string& address = "127.0.0.1") const {
        return {.peer = endpoint(address, socket.local_endpoint().get_port()), .socket = client_socket};
    }

    // The owners stand before the client because members are destroyed in reverse order, so
    // client_owner outlives the client that delivers to it.
    Owner client_owner;
    Owner server_owner;
    UDPClient client{2, nullptr, nullptr};
    std::shared_ptr<GenericSocketData> client_socket;
};

TEST_F(Udp, AServerAnswersFromTheAddressThatWasReached) {
    Plain_Udp_Server server;
    const auto socket = server.bind(server_owner, "0.0.0.0");
    server.run();
    const Packet_Origin route = route_to(*socket, "127.0.0.2");
    // Neither of these may leave a packet in the mailbox or stop the receiving: the first packet
    // taken below must be the long one, cut from 2000 to 1472 bytes.
    for (const char* text : {"", "throw"}) send(client, text, route);
    send(client, std::string(2000, 'x'), route);

    const IncomingPacket request = server_owner.packets.next().value();
    EXPECT_EQ(request.getPacketSize(), 1472U);
    send(server, "answer", request.origin());
    EXPECT_EQ(client_owner.packets.next().value().getPeerAddr(), route.peer);
}

TEST_F(Udp, ABatchGoesOnPastADatagramThatFails) {
    const Log_Capture log;
    Plain_Udp_Server server;
    const auto first = server.bind(server_owner, "127.0.0.1");
    const auto second = server.bind(server_owner, "127.0.0.1");
    server.run();

    std::vector<std::uint8_t> numbers(100);
    std::vector<Routed_Datagram> batch;
    for (std::uint8_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = i;
        // Nothing can be sent to port 0, so item 3 fails in the middle of the batch. The others
        // all go to the first socket, but from item 80 on they leave through the second.
        const auto peer = i == 3 ? endpoint("127.0.0.1", 0) : first->local_endpoint();
        batch.push_back({{&numbers[i], 1}, {.peer = peer, .socket = i < 80 ? first : second}});
    }
    server.send_batch(batch);

    for (int i = 0; i < 100; ++i) {
        if (i == 3) continue;
        const IncomingPacket packet = server_owner.packets.next().value();
        EXPECT_THAT(to_bytes(packet.getPacketData()), ElementsAre(i));
        EXPECT_EQ(packet.getPeerAddr(), (i < 80 ? first : second)->local_endpoint());
    }
    EXPECT_TRUE(log.contains("UDP packet send returned error : "));
}

TEST_F(Udp, HooksMayLendBuffersOfTheirOwn) {
    // The lent buffer is static because it is read after the hook has returned. A text that begins
    // with h claims 1473 bytes, one more than the longest packet delivered above, and is dropped;
    // "small" arrives as the 4 bytes of "lent".
    const Datagram_Hook incoming = [](char** data, unsigned* size) {
        static char lent[2000] = "lent";
        *size = **data == 'h' ? 1473 : 4;
        *data = lent;
    };
    // One buffer serves both answers, so the server must be done with it before it calls the hook
    // again. Had the batch only collected pointers, both answers would read "b!".
    const Datagram_Hook outgoing = [](char** data, unsigned* size) {
        static char reused[2] = {0, '!'};
        reused[0] = **data;
        *data = reused;
        *size = 2;
    };
    Plain_Udp_Server server(incoming, outgoing);
    const auto socket = server.bind(server_owner, "127.0.0.1");
    server.run();
    for (const char* text : {"huge", "small"}) send(client, text, route_to(*socket));
    const IncomingPacket request = server_owner.packets.next().value();
    EXPECT_EQ(request.getPacketAsString(), "lent");

    Bytes letters{'a', 'b'};
    server.send_batch({{{{&letters[0], 1}, request.origin()}, {{&letters[1], 1}, request.origin()}}});
    EXPECT_THAT((std::set{client_owner.next_text(), client_owner.next_text()}), ElementsAre("a!", "b!"));
    EXPECT_TRUE(server_owner.packets.empty());
}

TEST_F(Udp, RemovingAnOwnerWaitsForItsCallAndEndsItsSockets) {
    Plain_Udp_Server server;
    std::atomic<bool> has_returned = false;
    // This call ends only once the bindings are gone, and it is removeOwnerPorts that takes them
    // away. The flag can be true right after the removal only if that waited for this call.
    server_owner.then = [&] {
        EXPECT_TRUE(eventually([&] { return server.get_local_bindings().empty(); }));
        has_returned = true;
    };
    const auto socket = server.bind(server_owner, "127.0.0.1");
    server.run();
    send(client, "hello", route_to(*socket));
    const IncomingPacket request = server_owner.packets.next().value();
    server.removeOwnerPorts(&server_owner);
    EXPECT_TRUE(has_returned);
    send(server, "into the void", request.origin());
}

TEST_F(Udp, ListsItsBindingsAndThreads) {
    Plain_Udp_Server server;
    const auto port = server.bind(server_owner, "127.0.0.2")->local_endpoint().get_port();
    for (int i = 0; i < 2; ++i) server.bind(server_owner, "127.0.0.1");
    // A stop before any run leaves the three bindings in place, while the stop after the run ends
    // them.
    server.stop();
    EXPECT_THAT(server.get_binding_ips(), ElementsAre("127.0.0.1", "127.0.0.2"));
    EXPECT_THAT(server.get_binding_endpoints(0), SizeIs(3));
    EXPECT_THAT(server.get_binding_endpoints(port), testing::Contains("127.0.0.2:" + std::to_string(port)));

    server.run();
    server.run();
    EXPECT_THAT(server.getThreaIDList(), SizeIs(2));
    server.stop();
    EXPECT_THAT(server.getThreaIDList(), IsEmpty());
    EXPECT_THAT(server.get_local_bindings(), IsEmpty());
}

TEST_F(Udp, AClientBindsBothFamiliesOnOnePortOrNeither) {
    const Log_Capture log;
    std::vector<std::shared_ptr<GenericSocketData>> sockets;
    int port = 0;
    // Another program may take a port between its release and its use.
    for (int attempt = 0; attempt < 10 && sockets.empty(); ++attempt) {
        // The scout finds a free port by registering without one, then gives it back so that it
        // can be asked for by number.
        Owner scout;
        port = dynamic_cast<UDPSocketData&>(*client.registerClientPort(scout).at(0)).local_endpoint().get_port();
        client.removeOwnerPorts(&scout);
        sockets = client.registerClientPort(client_owner, port);
    }
    ASSERT_THAT(sockets, SizeIs(default_bind_addresses().size()));
    EXPECT_EQ(sockets.front()->get_protocol(), AF_INET);

    EXPECT_THAT(client.registerClientPort(server_owner, port), IsEmpty());
    EXPECT_TRUE(log.contains(concat("could not bind 0.0.0.0 port ", port, " error codesystem:", EADDRINUSE, " ")));
}

} // namespace
} // namespace com::zentravox::test
