#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <random>
#include <thread>
#include <unordered_map>

#include "support/log_capture.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

/// One direction of a network that loses, delays and duplicates. Several threads may carry its datagrams at once.
template <class From, class To>
class Bad_Path {
public:
    Bad_Path(From& from, To& to) : m_from(from), m_to(to) {}

    /// Decides which datagrams arrive in this round.
    void prepare(std::mt19937& random) {
        m_arriving = std::exchange(m_delayed, {});
        m_next = 0;
        for (auto& datagram : m_from.sent.take()) {
            EXPECT_LE(datagram.bytes.size(), get_packet_mtu(false));
            const auto fate = random() % 100;
            if (fate < 2) continue;
            if (fate < 5) m_delayed.push_back(datagram.bytes);
            (fate > 90 ? m_delayed : m_arriving).push_back(std::move(datagram.bytes));
        }
        std::ranges::shuffle(m_arriving, random);
    }

    void carry() {
        for (std::size_t i; (i = m_next++) < m_arriving.size();) m_to.receive(std::move(m_arriving[i]), m_from.address);
    }

private:
    From& m_from;
    To& m_to;
    std::vector<Bytes> m_arriving;
    std::vector<Bytes> m_delayed;
    std::atomic<std::size_t> m_next = 0;
};

std::string numbered_command(std::size_t number) {
    constexpr std::size_t the_long_one = 65'000; // Its fragments straddle the wrap of the packet IDs.
    if (number != the_long_one) return "command " + std::to_string(number);
    std::mt19937 random(2);
    std::string text(1 << 20, 0);
    for (char& letter : text) letter = static_cast<char>('a' + random() % 8);
    return text;
}

void check_delivery_over_a_bad_network(Engine_Pair& pair, auto& sender, auto& receiver) {
    constexpr std::size_t total = 70'001;
    constexpr std::size_t most_outstanding = 5000;
    pair.log_in();
    Bad_Path forth(sender, receiver);
    Bad_Path back(receiver, sender);
    std::mt19937 random(1);
    std::size_t sent = 0;
    std::size_t delivered = 0;
    bool is_over = false;

    const auto between_rounds = [&]() noexcept {
        for (const std::string& command : receiver.sink.commands.take()) {
            if (command.starts_with("connectioninfoautoupdate ")) continue;
            EXPECT_TRUE(command == numbered_command(delivered++));
        }
        while (sent < std::min(total, delivered + most_outstanding)) sender.send(numbered_command(sent++));
        pair.tick();
        forth.prepare(random);
        back.prepare(random);
        is_over = delivered == total || sender.connection->isDead() || testing::Test::HasFailure();
    };
    // Most rounds are nearly empty, and on a busy machine handing each over would take far longer than its work.
    std::barrier round(2, [&]() noexcept {
        for (int i = 0; i < 50 && !is_over; ++i) {
            forth.carry();
            back.carry();
            between_rounds();
        }
    });
    const auto work = [&] {
        for (; !is_over; round.arrive_and_wait()) {
            forth.carry();
            back.carry();
        }
    };
    std::jthread second_worker(work);
    work();
    EXPECT_EQ(delivered, total);
}

TEST(Reliability, FromClientToServer) {
    Engine_Pair pair;
    check_delivery_over_a_bad_network(pair, pair.client, pair.server);
}

TEST(Reliability, FromServerToClient) {
    Engine_Pair pair;
    check_delivery_over_a_bad_network(pair, pair.server, pair.client);
}

TEST(Reliability, ABurstOfRequestsGetsAllItsAnswers) {
    constexpr std::size_t requests = 2000;
    Engine_Pair pair;
    pair.log_in();
    pair.server.sink.on_command = [&](const IncomingCommandPacket&) {
        for (const char* answer : {"notifyclientmoved", "error id=0"}) pair.server.send(answer);
    };
    for (std::size_t i = 0; i < requests; ++i) pair.client.send("clientmove");
    pair.run_for(50s);
    EXPECT_FALSE(pair.client.connection->isDead() || pair.server.connection->isDead());
    EXPECT_EQ(pair.client.sink.commands.take().size(), 2 * requests);
}

TEST(Reliability, FragmentsFillTheMtuOfTheirPath) {
    for (const bool ipv6 : {false, true}) {
        Engine_Pair pair(ipv6);
        pair.log_in(false);
        pair.server.send(std::string(5000, 'x'));
        const auto first = pair.server.sent.take().at(0).bytes;
        EXPECT_EQ(first.size(), ipv6 ? 1108U : 500U);
        pair.client.receive(first, pair.server.address);
        pair.pump();
        EXPECT_THAT(pair.client.sink.commands.take(), ElementsAre(std::string(5000, 'x')));
    }
}

/// A server's command that nobody answers.
class Resending : public testing::Test, public Engine_Pair {
protected:
    /// The times of the command's resends, and lastly that of the connection's end.
    std::vector<long> timeline(OutgoingCommandPacket command) {
        server.engine.addOutPacket(std::move(command));
        const Bytes original = server.sent.take().at(0).bytes;
        std::vector<long> times;
        for (long time = 10; time < 30'000 && !server.connection->isDead(); time += 10) {
            tick();
            for (const auto& datagram : server.sent.take()) {
                if (datagram.bytes == original) times.push_back(time);
            }
            if (server.connection->isDead()) times.push_back(time);
        }
        return times;
    }

    const Log_Capture log;
};

TEST_F(Resending, BacksOffAndGivesUpAfterEighteenSeconds) {
    log_in();
    // The intervals are 500, 700, 979, 1371, 1920, 2689, 3764, 5270 and 7378 ms, each ending on a tick.
    EXPECT_THAT(timeline(server.command_packet("hello")),
                ElementsAre(500, 1200, 2180, 3560, 5480, 8170, 11940, 17210, 24590));
    EXPECT_THAT(server.sink.notices.take(), ElementsAre("dummy_connectionlost immediate=1"));
    EXPECT_TRUE(log.contains("Cleaning up connection because of 9 resends of COMMAND packet"));
    EXPECT_TRUE(log.contains("Dropping client 7 because of resend timeout"));
    EXPECT_TRUE(server.engine.isConnectionEmpty());
}

TEST_F(Resending, GivesUpAnInitialCommandAfterFiveSeconds) {
    OutgoingCommandPacket command(Role::server, "hello", client.address);
    command.makeInitialPacket();
    EXPECT_THAT(timeline(command), ElementsAre(500, 1200, 2180, 3560, 5480));
    EXPECT_THAT(server.sink.notices.take(), ElementsAre("dummy_connectfailed status=1797"));
}

TEST_F(Resending, FollowsTheMeasuredRoundTrip) {
    log_in();
    run_for(7s);
    EXPECT_EQ(timeline(server.command_packet("hello")).at(0), 50);
}

TEST_F(Resending, SendsOneCopyATick) {
    log_in();
    run_for(100ms);
    for (const char* command : {"one", "two", "three"}) server.send(command);
    run_for(490ms, false);
    server.sent.take();
    for (const std::size_t expected : {1, 1, 1, 0}) {
        tick();
        EXPECT_EQ(carry_to_client(), expected);
    }
    EXPECT_THAT(client.sink.commands.take(), ElementsAre("one", "two", "three"));
}

TEST_F(Resending, AFullQueueEndsTheConnection) {
    log_in();
    for (std::size_t i = 0; i < Send_Window::queue_limit + 100; ++i) server.send("hello");
    EXPECT_TRUE(log.contains("Declaring client 7 dead because send queue was full"));
    EXPECT_FALSE(log.contains("could not assign"));
    server.sent.take();
    run_for(5s, false);
    EXPECT_THAT(server.sent.take(), IsEmpty());
    EXPECT_THAT(server.sink.notices.take(), IsEmpty());
    run_for(1s, false);
    EXPECT_THAT(server.sink.notices.take(), ElementsAre("dummy_connectionlost immediate=1"));
    EXPECT_TRUE(log.contains("Dropping client 7 because of ping timeout 0 1 1"));
}

TEST_F(Resending, ASplitCommandWithoutRoomForItsFragmentsEndsTheConnection) {
    log_in();
    server.sent.take();
    for (std::size_t i = 0; i < Send_Window::queue_limit - 1; ++i) server.send("hello");
    // Room for one more, now that the first are on their way.
    for (std::size_t i = server.sent.take().size(); i > 0; --i) server.send("hello");
    EXPECT_THAT(server.sent.take(), IsEmpty());
    EXPECT_FALSE(server.connection->isDead());
    // Incompressible, so that it takes several packets.
    std::mt19937 random(1);
    std::string text(2000, 0);
    for (char& c : text) c = static_cast<char>('!' + random() % 90);
    server.send(text);
    EXPECT_TRUE(log.contains("Declaring client 7 dead because we could not assign a packet ID. count: "));
    EXPECT_TRUE(server.connection->isDead());
}

TEST_F(Resending, AFinalCommandIsThroughWithItsLastFragment) {
    log_in(false);
    auto farewell = server.command_packet(std::string(600, 'x'));
    farewell.makeFinalPacket();
    server.engine.addOutPacket(std::move(farewell));
    carry_to_client();
    carry_to_server();
    EXPECT_FALSE(server.engine.isConnectionEmpty());
    pump();
    EXPECT_TRUE(server.engine.isConnectionEmpty());
}

/// A server and many clients of it, all logged in, on a network that the test carries.
class Crowd {
public:
    using Peer = Engine_Side<PacketHandler>;

    explicit Crowd(std::uint16_t size) {
        for (std::uint16_t id = 1; id <= size; ++id) {
            auto& peer =
                *m_peers.emplace_back(std::make_unique<Peer>(Role::client, endpoint("192.0.2.2", id), 1, clock));
            peer.engine.createConnection(server.address, nullptr);
            peer.connection = peer.engine.connection();
            peer.connection->increaseNextPacketID(Packet_Type::COMMAND);
            const auto link = server.engine.add_connection({.peer = peer.address});
            agree_on_keys(*peer.connection);
            agree_on_keys(*link);
            peer.connection->set_command_encryption_ready({0, 0});
            link->set_command_encryption_ready({1, 0});
            peer.engine.acceptConnection(server.address, id, nullptr, true, true);
            server.engine.acceptConnection(peer.address, id, link.get(), true, true);
            m_by_address[peer.address] = &peer;
        }
    }

    void send_to_all(std::string_view command) {
        for (std::uint16_t id = 1; id <= m_peers.size(); ++id) {
            server.engine.addOutPacket(OutgoingCommandPacket(Role::server, command, id));
        }
    }

    /// One tick of every timer, and all datagrams carried.
    void tick() {
        clock.advance(std::chrono::milliseconds(PacketHandler_Base::tick_period));
        const std::uint64_t now = steady_milliseconds(clock);
        server.engine.onTimerEvent(now);
        for (const auto& peer : m_peers) peer->engine.onTimerEvent(now);
        for (bool moved = true; moved;) {
            moved = false;
            for (auto& datagram : server.sent.take()) {
                m_by_address.at(datagram.to)->receive(std::move(datagram.bytes), server.address);
                moved = true;
            }
            for (const auto& peer : m_peers) {
                for (auto& datagram : peer->sent.take()) {
                    server.receive(std::move(datagram.bytes), peer->address);
                    moved = true;
                }
            }
        }
    }

    std::size_t commands_delivered() const {
        std::size_t count = 0;
        for (const auto& peer : m_peers) count += peer->sink.commands.take().size();
        return count;
    }

    Manual_Clock clock;
    Engine_Side<Plain_Server> server{Role::server, endpoint("192.0.2.1", 9987), clock};

private:
    std::vector<std::unique_ptr<Peer>> m_peers;
    std::unordered_map<ZV_Endpoint_Both, Peer*> m_by_address;
};

// After a burst to every client has been lost on the way, each connection has its copies resent on its own pace,
// not behind those of all the others, which would take longer than a client may wait.
TEST(Crowded_Resending, EachOfManyClientsHasItsOwnTurn) {
    constexpr std::uint16_t clients = 200;
    constexpr std::size_t commands = 12; // Each is short enough that all are under way at once.
    const Log_Capture log;
    Crowd crowd(clients);
    for (std::size_t i = 0; i < commands; ++i) crowd.send_to_all("notifyclientmoved clid=1");
    crowd.server.sent.take();

    std::size_t delivered = 0;
    const auto start = crowd.clock.now();
    while (delivered < clients * commands && crowd.clock.now() - start < 30s) {
        crowd.tick();
        delivered += crowd.commands_delivered();
    }
    EXPECT_EQ(delivered, clients * commands);
    EXPECT_LT(crowd.clock.now() - start, 2s);
    EXPECT_THAT(crowd.server.sink.notices.take(), IsEmpty());
    EXPECT_FALSE(log.contains("because of resend timeout"));
}

} // namespace
} // namespace com::zentravox::test
