#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <random>
#include <thread>
#include <unordered_map>

#include "support/log_capture.hpp"
#include "support/transport/crowd.hpp"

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

/// The times of the resends of a server's command that nobody answers, and lastly that of the connection's end.
std::vector<long> timeline(Engine_Pair& pair, OutgoingCommandPacket command) {
    pair.server.engine.addOutPacket(std::move(command));
    const Bytes original = pair.server.sent.take().at(0).bytes;
    std::vector<long> times;
    for (long time = 10; time < 30'000 && !pair.server.connection->isDead(); time += 10) {
        pair.tick();
        for (const auto& datagram : pair.server.sent.take()) {
            if (datagram.bytes == original) times.push_back(time);
        }
        if (pair.server.connection->isDead()) times.push_back(time);
    }
    return times;
}

class Resending : public testing::Test, public Engine_Pair {
protected:
    std::vector<long> timeline(OutgoingCommandPacket command) { return test::timeline(*this, std::move(command)); }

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

// A path that held everything for a while, and then let it through, is as quick as before. A command that is lost
// soon after goes again at the pace of that path, not of the stall, and has as many copies before it is given up.
TEST(Resending_After_A_Stall, GoesAtThePaceOfThePathAgain) {
    for (const auto stall : {3s, 9s}) {
        Engine_Pair pair;
        pair.log_in();
        pair.run_for(7s);
        pair.run_for(stall, false);
        pair.pump();
        const std::vector<long> times = timeline(pair, pair.server.command_packet("hello"));
        SCOPED_TRACE(testing::PrintToString(times));
        EXPECT_LT(times.front(), 1500);
        EXPECT_GE(times.size(), 6U);
        EXPECT_TRUE(pair.server.engine.isConnectionEmpty());
    }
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

// A server gives a peer that it said goodbye to five seconds from then, however the peer paces its acknowledgements:
// one that acknowledges a packet now and then must not keep its connection, and all that is queued for it, for hours.
TEST_F(Resending, APeerThatWasToldGoodbyeCannotKeepItsConnectionByAcknowledgingSlowly) {
    log_in();
    server.send_many(300, "deep");
    auto farewell = server.command_packet("notifyclientleftview");
    farewell.makeFinalPacket();
    server.engine.addOutPacket(std::move(farewell));
    const auto start = clock.now();
    std::size_t acknowledged = 0;
    while (!server.engine.isConnectionEmpty() && clock.now() - start < 12s) {
        // One command packet a second reaches the client, and its acknowledgement the server.
        const auto sent = server.sent.take();
        const auto command = std::ranges::find_if(sent, [](const Sent_Datagram& datagram) {
            return IncomingPacket(Role::client, datagram.bytes).getType() == Packet_Type::COMMAND;
        });
        if (command != sent.end()) {
            client.receive(command->bytes, server.address);
            acknowledged += carry_to_server();
        }
        run_for(1s, false);
    }
    EXPECT_GE(acknowledged, 4U);
    EXPECT_TRUE(server.engine.isConnectionEmpty());
    EXPECT_LE(clock.now() - start, 7s);
}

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

/// As incompressible as a channel's description.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, 0);
    for (char& letter : text) letter = static_cast<char>('!' + random() % 90);
    return text;
}

/// Ticks until every client has had what was sent to it. False if that takes longer than `most`.
bool deliver_all(Crowd& crowd, std::size_t commands_each, std::chrono::milliseconds most) {
    std::size_t delivered = 0;
    const auto start = crowd.clock.now();
    while (delivered < crowd.size() * commands_each) {
        if (crowd.clock.now() - start > most) return false;
        crowd.tick();
        delivered += crowd.commands_delivered();
    }
    return true;
}

/// What a crowd of clients was sent while the network lost what some of them sent, or all of its traffic.
struct Copies {
    /// For each client, the ticks on which command packets went to it.
    std::vector<std::vector<long>> ticks;
};

/// @param loses  Whether what a client sends on a tick, counted from 0, is lost.
/// @param all    Whether what the server sends is lost too.
Copies lose_what_clients_send(Crowd& crowd, std::chrono::milliseconds time,
                              const std::function<bool(std::uint16_t client, long tick)>& loses, bool all = false) {
    Copies copies{std::vector<std::vector<long>>(crowd.size() + 1)};
    long tick = 0;
    crowd.loses_from_client = [&](std::uint16_t from, const Bytes&) { return loses(from, tick); };
    crowd.loses_from_server = [&](std::uint16_t to, const Bytes& datagram) {
        if (is_command(datagram, Role::server)) copies.ticks[to].push_back(tick);
        return all;
    };
    for (; tick < time / std::chrono::milliseconds(PacketHandler_Base::tick_period); ++tick) crowd.tick();
    crowd.loses_from_client = nullptr;
    crowd.loses_from_server = nullptr;
    return copies;
}

// An update to one client after another lies in each connection's share of the resends as one long run. Each
// connection still has a copy on the very tick that its first packet falls due, and then one every tick, as if it were
// alone; nobody is given up.
TEST(Crowded_Resending, EveryConnectionHasACopyOnTheTickThatItsPacketFallsDue) {
    // Enough for the runs of packets to lie together far beyond what a tick could pass over to serve them all;
    // bench/resend has 1,000.
    constexpr std::uint16_t clients = 200;
    constexpr std::size_t update_size = 60'000; // About 123 packets.
    const Log_Capture log;
    Crowd crowd(clients);
    // Acknowledged, the first update opens each congestion window wide enough for all packets of the second at once.
    crowd.send_to_all(noise(update_size, 1));
    ASSERT_TRUE(deliver_all(crowd, 1, 10s));

    for (std::uint16_t id = 1; id <= clients; ++id) crowd.send_to(id, noise(update_size, id));
    crowd.server.sent.take();
    // No round trip has been measured yet, so the first resends are due after 500 ms: on the 50th tick. For 3 s the
    // network loses everything, which the server cannot tell from losing the acknowledgements alone.
    const Copies copies = lose_what_clients_send(
        crowd, 3s, [](std::uint16_t, long) { return true; }, true);
    std::size_t without_copy = 0;
    std::size_t late = 0;
    std::size_t skipped = 0;
    for (std::uint16_t id = 1; id <= clients; ++id) {
        const auto& ticks = copies.ticks[id];
        if (ticks.empty()) ++without_copy;
        if (ticks.empty() || ticks.front() != 49) ++late;
        // From then on one copy a tick, for the connection has always more due than it can send.
        if (ticks.size() != 300 - 49) ++skipped;
    }
    EXPECT_EQ(without_copy, 0U);
    EXPECT_EQ(late, 0U);
    EXPECT_EQ(skipped, 0U);

    EXPECT_TRUE(deliver_all(crowd, 1, 6s));
    EXPECT_THAT(crowd.server.sink.notices.take(), IsEmpty());
    EXPECT_FALSE(log.contains("because of resend timeout"));
}

// Peers that have stopped acknowledging have their own packets resent, and nobody else's.
TEST(Crowded_Resending, PeersThatAcknowledgeNothingDelayNoOtherConnectionsResend) {
    constexpr std::uint16_t silent = 120;
    constexpr std::uint16_t honest = silent + 1;
    Crowd crowd(honest);
    // Long enough for pings to measure the round trip, after which a resend is due 50 ms after its packet.
    for (int i = 0; i < 700; ++i) crowd.tick();
    crowd.send_to_all(noise(60'000, 1));
    ASSERT_TRUE(deliver_all(crowd, 1, 10s));

    for (std::uint16_t id = 1; id <= silent; ++id) crowd.send_to(id, noise(60'000, id));
    lose_what_clients_send(crowd, 2s, [](std::uint16_t id, long) { return id != honest; });
    // The honest client's acknowledgement is lost.
    crowd.send_to(honest, "notifyclientmoved clid=1");
    const Copies copies =
        lose_what_clients_send(crowd, 200ms, [](std::uint16_t id, long tick) { return id != honest || tick == 0; });
    ASSERT_EQ(copies.ticks[honest].size(), 2U) << "sent, and sent again";
    EXPECT_LE(copies.ticks[honest][1] * PacketHandler_Base::tick_period, 60U);
    for (std::uint16_t id = 1; id <= silent; ++id) EXPECT_FALSE(copies.ticks[id].empty()) << id;
}

} // namespace
} // namespace com::zentravox::test
