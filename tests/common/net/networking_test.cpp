/*
 * Exercises a TCP listener over real loopback connections, with a blocking client socket on the
 * test's thread. The fixture registers itself as the listener's owner, so the static callbacks get
 * it back as a pointer and work on its members. Callbacks report through a mailbox, and a test
 * takes "offered" from it before it touches the stored peer. The last test covers registrations
 * that fail.
 */
#include "common/net/networking.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "strings/concat.hpp"
#include "support/log_capture.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

using boost::asio::ip::tcp;

/// Answers each byte with many.
class Tcp : public testing::Test {
protected:
    static constexpr std::size_t answer_size = 4 << 20;

    Tcp() { listen(this); }

    /// The port is the one that the system chose for a socket that is still bound, but does not listen.
    int listen(void* owner) {
        tcp::acceptor placeholder(context, tcp::v4());
        // The placeholder still holds the port when the listener binds it, which Linux permits
        // only if both sockets set this option and neither listens yet.
        placeholder.set_option(tcp::acceptor::reuse_address(true));
        placeholder.bind({boost::asio::ip::address_v4::loopback(), 0});
        return networking.registerListener(owner, {"127.0.0.1"}, placeholder.local_endpoint().port());
    }

    tcp::socket connect() {
        tcp::socket socket(context);
        socket.connect(networking.get_local_endpoints().at(0).as<tcp::endpoint>());
        return socket;
    }

    static std::string read_to_end(tcp::socket& socket) {
        std::string text;
        boost::system::error_code end;
        // The end of the stream arrives as an error code; without that argument the read would
        // throw.
        boost::asio::read(socket, boost::asio::dynamic_buffer(text), end);
        return text;
    }

    static void on_data(const char* data, std::size_t size, int, void* owner) {
        // One answer per byte, so the result is the same whether "ab" arrives in one read or two.
        for (const char letter : std::string_view(data, size)) {
            static_cast<Tcp*>(owner)->peer->sendPacket(std::string(answer_size, letter).data(), answer_size);
        }
    }

    static int on_accepted(int, void* owner, NetWorking_TCP_Peer_Connection* peer) {
        auto& self = *static_cast<Tcp*>(owner);
        peer->set_do_callback_after_close(true);
        self.peer = peer->shared_from_this();
        // Read before the post: once a test has seen "offered" it may change the flag for its next
        // connection.
        const bool accepts = self.accepts;
        self.events.post("offered");
        return accepts;
    }

    static void on_closed(int, void* owner) { static_cast<Tcp*>(owner)->events.post("closed"); }

    boost::asio::io_context context;
    std::atomic<bool> accepts = true;
    std::shared_ptr<NetWorking_TCP_Peer_Connection> peer;
    Mailbox<std::string> events;
    // Declared last, so it is destroyed first, while the members that its callbacks use still
    // exist.
    NetWorking networking{{on_data, on_accepted, on_closed}};
};

TEST_F(Tcp, WritesAllThatIsQueuedBeforeItFollowsAPeersClose) {
    auto socket = connect();
    EXPECT_EQ(events.next(), "offered");
    EXPECT_EQ(peer->get_endpoint(), ZV_Endpoint_Both(socket.local_endpoint()));
    boost::asio::write(socket, boost::asio::buffer("ab", 2));
    // Closes only the sending half, so the client can still read the 8 MiB of answers.
    socket.shutdown(tcp::socket::shutdown_send);
    EXPECT_TRUE(read_to_end(socket) == std::string(answer_size, 'a') + std::string(answer_size, 'b'));
    EXPECT_EQ(events.next(), "closed");
    EXPECT_FALSE(peer->is_connected());
    EXPECT_EQ(peer->get_endpoint().get_ip_address_and_port(), "0.0.0.0:0");
    peer->sendPacket("late", 4);
}

TEST_F(Tcp, ClosesARejectedPeerAndOnStopAllOthers) {
    accepts = false;
    auto rejected = connect();
    EXPECT_EQ(read_to_end(rejected), "");
    EXPECT_EQ(events.next(), "offered");

    accepts = true;
    auto accepted = connect();
    // A "closed" from the rejected peer would turn up here instead.
    EXPECT_EQ(events.next(), "offered");
    networking.stop();
    EXPECT_EQ(events.next(), "closed");
    EXPECT_EQ(read_to_end(accepted), "");
}

TEST_F(Tcp, AFailedRegistrationChangesNothing) {
    const Log_Capture log;
    const int port = networking.get_local_endpoints().at(0).get_port();
    const struct {
        std::vector<std::string> addresses;
        int port;
        const char* message;
    } cases[] = {
        {{}, 0, "Invalid tcp port 0"},
        {{}, 65536, "Invalid tcp port 65536"},
        {{"localhost"}, port, "invalid address 'localhost' errorcode 22:"},
        {{"127.0.0.2", "127.0.0.1"}, port, "could not bind listening tcp socket on 127.0.0.1 : "},
    };
    for (const auto& failing : cases) {
        // An owner not yet registered, so that only the addresses or the port can be at fault.
        EXPECT_EQ(networking.registerListener(&context, failing.addresses, failing.port), -1);
        EXPECT_TRUE(log.contains(failing.message)) << failing.message;
    }
    EXPECT_EQ(listen(this), -1);
    EXPECT_TRUE(log.contains("this ownerClass was already registered"));
    EXPECT_THAT(networking.get_binding_endpoints(), testing::ElementsAre(concat("127.0.0.1:", port)));
}

} // namespace
} // namespace com::zentravox::test
