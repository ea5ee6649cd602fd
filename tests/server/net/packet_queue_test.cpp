#include "server/net/packet_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <stdexcept>

#include "support/log_capture.hpp"
#include "support/server_net/login_rig.hpp"
#include "support/wait.hpp"

namespace com::zentravox::queue {
namespace {

IncomingPacket packet_of_size(std::size_t size) {
    return {Role::server, Bytes(size)};
}

TEST(Packet_Queue, AQueueThatIsStuckFillsUpAndHoldsNoOtherBack) {
    test::Mailbox<std::size_t> started;
    std::latch stuck(1);
    Packet_Queue queues([&](const IncomingPacket& packet) {
        started.post(packet.getPacketSize());
        if (packet.getPacketSize() == 0) stuck.wait();
    });
    ASSERT_TRUE(queues.registerQueue(0, 2));
    ASSERT_TRUE(queues.registerQueue(1, 1));
    EXPECT_FALSE(queues.registerQueue(1, 1));
    EXPECT_FALSE(queues.addToQueue(2, packet_of_size(1)));

    for (int thread = 0; thread < 2; ++thread) {
        queues.addToQueue(0, packet_of_size(0));
        EXPECT_EQ(started.next(), 0U);
    }
    std::size_t taken = 0;
    while (taken <= Packet_Queue::capacity && queues.addToQueue(0, packet_of_size(1))) ++taken;
    EXPECT_EQ(taken, Packet_Queue::capacity);
    EXPECT_TRUE(queues.addToQueue(1, packet_of_size(2)));
    EXPECT_EQ(started.next(), 2U);

    stuck.count_down();
    queues.stop();
    EXPECT_FALSE(queues.addToQueue(1, packet_of_size(1)));
    EXPECT_FALSE(queues.registerQueue(3, 1));
}

TEST(Packet_Queue, ATaskThatThrowsCostsOnlyItsPacket) {
    const test::Log_Capture log;
    test::Mailbox<std::size_t> done;
    Packet_Queue queues([&](const IncomingPacket& packet) {
        if (packet.getPacketSize() == 0) throw std::length_error("too short");
        done.post(packet.getPacketSize());
    });
    queues.registerQueue(0, 1);
    for (const std::size_t size : {0U, 1U}) queues.addToQueue(0, packet_of_size(size));
    EXPECT_EQ(done.next(), 1U);
    EXPECT_TRUE(log.contains("dropped a packet: too short"));
}

TEST(Packet_Queue, AHandlerThatCannotQueueSaysSoOnlyNowAndThenAndStillAnswersInit) {
    test::Login_Rig rig;
    server::net::Server_Packet_Handler handler(rig.udp, rig.sink, rig.owner, rig.limiter, 2, {}, 0, rig.clock);
    handler.stop();
    const test::Log_Capture log;
    const auto receive = [&](const OutgoingPacket& packet) {
        handler.inPacket({Role::server, to_bytes(packet.getPacketData()), {.peer = rig.new_address()}});
    };
    for (int second = 0; second < 15; ++second) {
        receive(OutgoingPingPacket(Role::client, 7, true));
        rig.clock.advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(log.records().size(), 2U);
    EXPECT_TRUE(log.contains("failed to add packet to queue"));

    receive(OutgoingINITPacket(Role::client, Init_Step::get_cookie, Bytes(init::cookie_request_size)));
    EXPECT_EQ(rig.udp.take().size(), 1U);
}

} // namespace
} // namespace com::zentravox::queue
