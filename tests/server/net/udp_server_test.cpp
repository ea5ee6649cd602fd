/*
 * Runs UDPServer on real loopback sockets and checks what arrives, what is answered and what is
 * logged. A datagram first goes to the filter, if its port has one; what the filter leaves alone
 * passes the incoming hook and ends in the mailbox of the Receiver that was registered for the
 * port. The tests wait on that mailbox, and the hook's '!' shows which way a datagram went.
 */
#include "server/net/udp_server.hpp"

#include <sys/socket.h>

#include <gtest/gtest.h>

#include <fstream>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "support/log_capture.hpp"
#include "support/server_net/login_rig.hpp"
#include "support/wait.hpp"

namespace com::zentravox::server::net {
namespace {

using boost::asio::ip::udp;

struct Receiver final : TransmissionReceiveBase, test::Mailbox<IncomingPacket> {
    void inPacket(IncomingPacket packet) override { post(std::move(packet)); }
    void packetSend(std::unique_ptr<OutgoingPacket>, std::uint64_t) override {}
    void onRemoveConnection_clid(std::uint16_t) override {}
    Client_Addresses get_client_src_dst_ip(std::uint64_t, std::uint16_t) override { return {}; }
};

/// Answers what begins with "web" by sending it back.
struct Echo_Filter final : Datagram_Filter {
    explicit Echo_Filter(Filtered_Socket::Send send) : send(std::move(send)) {}

    bool handlePacket(Byte_View datagram, const Packet_Origin& origin) override {
        // False leaves the datagram to the hook and the receiver.
        if (!text_of(datagram).starts_with("web")) return false;
        Bytes copy = to_bytes(datagram);
        send(copy, origin);
        return true;
    }

    void shutdown() override { ++shutdowns; }

    const Filtered_Socket::Send send;
    int shutdowns = 0;
};

/// The receive buffer of this process's socket that is bound to the port, or 0.
int receive_buffer_at(std::uint16_t port) {
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        // getsockname fails for a closed descriptor and for one that is no socket, so the search
        // can simply try every number.
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.ss_family != AF_INET ||
            ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port) != port) {
            continue;
        }
        int bytes = 0;
        size = sizeof bytes;
        getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &bytes, &size);
        return bytes;
    }
    return 0;
}

void shout(char** data, unsigned* size) {
    // An empty datagram has no first byte to overwrite.
    if (*size != 0) **data = '!';
}

struct Udp_Server : testing::Test {
    Udp_Server() { server.run(); }

    Error bind(Receiver& to, const std::vector<std::string>& addresses, std::uint16_t port = 0) {
        return server.registerPort(to, sink, addresses, port, owner);
    }

    udp::endpoint at(const char* address) {
        // Tests bind to port 0 and let the system choose, so the real port has to be read back.
        // at(0) throws if nothing is bound.
        return {boost::asio::ip::make_address(address), server.get_local_bindings().at(0).get_port()};
    }

    void send(std::string_view text, const udp::endpoint& to) { client.send_to(boost::asio::buffer(text), to); }

    // The members down to filter are declared before server and therefore outlive it. The server's
    // factory reads filter_fails and writes filter through this.
    test::Log_Capture log;
    test::Fake_Owner owner;
    test::Recording_Sink sink;
    Receiver first;
    Receiver second;
    bool filter_fails = false;
    std::shared_ptr<Echo_Filter> filter;
    UDPServer server{2, shout, shout, [this](Filtered_Socket socket) {
                         if (filter_fails) throw std::runtime_error("no key");
                         return filter = std::make_shared<Echo_Filter>(socket.send);
                     }};
    boost::asio::io_context io;
    udp::socket client{io, udp::v4()};
};

TEST_F(Udp_Server, APortInUseFailsTheWholeRegistrationAndSparesItsHolder) {
    ASSERT_EQ(bind(first, {"127.0.0.2"}), Error::ok);
    const udp::endpoint taken = at("127.0.0.2");
    EXPECT_EQ(bind(second, {"127.0.0.2"}, taken.port()), Error::port_already_in_use);
    EXPECT_EQ(bind(second, {"127.0.0.3", "127.0.0.2"}, taken.port()), Error::port_already_in_use);
    EXPECT_EQ(bind(second, {}, taken.port()), Error::port_already_in_use);
    EXPECT_EQ(server.get_local_bindings().size(), 1U);
    EXPECT_TRUE(log.records().empty());

    // The empty datagram is sent first, yet the first packet to arrive is the long one, cut to 1 +
    // 1471 = 1472 bytes.
    send("", taken);
    send(std::string(2000, 'x'), taken);
    EXPECT_EQ(first.next()->getPacketAsString(), "!" + std::string(1471, 'x'));
    EXPECT_FALSE(filter);
}

TEST_F(Udp_Server, ASocketCanHoldABurstOfLogins) {
    ASSERT_EQ(bind(first, {"127.0.0.1"}), Error::ok);
    int largest = 0;
    // The system may cap the buffer below 4 MiB, so the smaller value is demanded. If the file
    // can't be read, largest stays 0.
    std::ifstream("/proc/sys/net/core/rmem_max") >> largest;
    EXPECT_GE(receive_buffer_at(at("127.0.0.1").port()), std::min(largest, 4 << 20));
}

TEST_F(Udp_Server, AnAddressThatCannotBeBoundIsLogged) {
    EXPECT_EQ(bind(first, {"127.0.0.1", "nowhere"}), Error::unable_to_bind_network_port);
    EXPECT_TRUE(log.contains("could not bind nowhere port 0 error codesystem:22 Invalid argument"));
    EXPECT_TRUE(server.get_local_bindings().empty());
}

TEST_F(Udp_Server, AFilterWorksPastTheHooksFromTheAddressReachedAndEndsWithItsPort) {
    owner.web_clients = true;
    ASSERT_EQ(bind(first, {"0.0.0.0"}), Error::ok);
    send("web", at("127.0.0.2"));
    send("native", at("127.0.0.2"));
    const auto packet = first.next();
    // "web" was sent earlier but is not in the mailbox, so the filter has swallowed it.
    ASSERT_EQ(packet->getPacketAsString(), "!ative");

    std::string answer(3, ' ');
    udp::endpoint sender;
    client.receive_from(boost::asio::buffer(answer), sender);
    EXPECT_EQ(answer, "web");
    // The socket is bound to all addresses, so the answer must expressly leave from the one the
    // client wrote to. Its text has no '!', as it went past the outgoing hook too.
    EXPECT_EQ(sender, at("127.0.0.2"));

    // The packet still holds the socket's record.
    server.removeOwnerPorts(&first);
    EXPECT_EQ(filter->shutdowns, 1);
    EXPECT_EQ(filter.use_count(), 1);
    Bytes late(1);
    // Nothing is expected of this send except that it returns, although its port is gone.
    filter->send(late, packet->origin());
}

TEST_F(Udp_Server, AFilterThatFailsToStartLeavesTheSocketToNativeClients) {
    owner.web_clients = filter_fails = true;
    ASSERT_EQ(bind(first, {"127.0.0.1"}), Error::ok);
    EXPECT_TRUE(log.contains("failed to initialize webrtc socket: no key"));
    send("web", at("127.0.0.1"));
    // With no filter in place, "web" is handled like any other datagram.
    EXPECT_EQ(first.next()->getPacketAsString(), "!eb");
}

} // namespace
} // namespace com::zentravox::server::net
