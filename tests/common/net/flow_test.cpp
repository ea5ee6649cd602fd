#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "common/net/packet_ids.hpp"
#include "common/net/round_trip.hpp"
#include "common/net/send_window.hpp"
#include "common/net/sort_list.hpp"
#include "common/net/traffic_statistics.hpp"

namespace com::zentravox::test {
namespace {

using enum Packet_Type;

TEST(PacketIds, FindTheGenerationOnBothSidesOfAWrap) {
    Packet_Ids ids;
    EXPECT_EQ(ids.number_of(0), Packet_Number(0, 0));
    EXPECT_EQ(ids.number_of(65535), std::nullopt);

    ids.note_received({65530, 0}, [](bool, std::int64_t) {});
    EXPECT_EQ(ids.number_of(3), Packet_Number(3, 1));
    ids.note_received({3, 1}, [](bool, std::int64_t) {});
    EXPECT_EQ(ids.number_of(65531), Packet_Number(65531, 0));

    for (const auto& [distance, inside] :
         {std::pair{-0x2001, false}, {-0x2000, true}, {0x5fff, true}, {0x6000, false}}) {
        EXPECT_EQ(ids.is_in_window(static_cast<std::uint16_t>(3 + distance)), inside) << distance;
    }
}

TEST(PacketIds, CountAPacketAsLostWhenItComesFifteenLate) {
    for (const auto& [lateness, expected] : {std::pair{14, 0}, {15, 1}}) {
        Packet_Ids ids;
        std::int64_t lost = 0;
        const auto judge = [&](bool is_lost, std::int64_t count) { lost += is_lost ? count : 0; };
        for (std::uint16_t id = 1; id < 100; ++id) {
            ids.note_received({id, 0}, judge);
            if (id == lateness) ids.note_received({0, 0}, judge);
        }
        EXPECT_EQ(lost, expected);
    }
}

TEST(PacketIds, JudgeALongGapInAFewStepsWithTheSameResult) {
    Packet_Ids ids;
    Traffic_Statistics statistics(0);
    int steps = 0;
    ids.note_received({214, 0}, [&](bool lost, std::int64_t count) {
        statistics.count_fate(VOICE, lost, count);
        ++steps;
    });
    float one_by_one = 0;
    for (int lost = 0; lost < 200; ++lost) one_by_one = one_by_one * 0.995F + 0.005F;
    EXPECT_NEAR(statistics.loss().front(), one_by_one, 1e-5);
    EXPECT_LE(steps, 16);
}

void measure(Round_Trip& round_trip, int count, std::uint64_t time) {
    for (int i = 0; i < count; ++i) {
        round_trip.pingAddPacket(1, 0);
        round_trip.pongProcessPacket(1, time);
    }
}

TEST(RoundTrip, SetsTheResendTimeFromTheLastTwentySamples) {
    Round_Trip round_trip;
    measure(round_trip, 5, 9000);
    for (const auto& [tries, time] : {std::pair{0, 500U}, {1, 700}, {2, 979}, {3, 1371}, {10, 14462}, {11, 19000}}) {
        EXPECT_EQ(round_trip.getSuggestedResendTime(tries), time);
    }
    measure(round_trip, 10, 10);
    measure(round_trip, 10, 30);
    EXPECT_EQ(round_trip.ping(), 20);
    EXPECT_EQ(round_trip.getSuggestedResendTime(0), 20U + 3 * 10 + 50);

    // Equal samples whose squares single precision cannot hold.
    measure(round_trip, 20, 9973);
    EXPECT_EQ(round_trip.deviation(), 0);
}

// A stall holds a ping a second, and lets them all through at once. The oldest has waited the whole stall, but the
// path is quick again. Answers that come a second apart count each, however long they took.
TEST(RoundTrip, TakesTheAnswersThatAStallLetsThroughTogetherForOneSample) {
    Round_Trip stalled;
    Round_Trip far;
    for (std::uint16_t id = 0; id < 20; ++id) {
        stalled.pingAddPacket(id, id * 1000U);
        far.pingAddPacket(id, id * 1000U);
    }
    for (std::uint16_t id = 0; id < 6; ++id) stalled.pongProcessPacket(id, id * 1000U + 10);
    // Taken in another order than they were sent in, as threads of a pool may.
    std::uint64_t now = 15'000;
    for (const std::uint16_t id : {7, 6, 8, 9, 10, 11, 12, 14, 13}) stalled.pongProcessPacket(id, now++);
    // Six samples of 10 ms and the last ping's 1007.
    EXPECT_EQ(stalled.ping(), (6 * 10 + 1007) / 7);
    EXPECT_LT(stalled.getSuggestedResendTime(0), 1500U);

    for (std::uint16_t id = 0; id < 20; ++id) far.pongProcessPacket(id, id * 1000U + 3000);
    EXPECT_EQ(far.ping(), 3000);
    EXPECT_EQ(far.deviation(), 0);
}

class SendWindow : public testing::Test {
protected:
    void enqueue(int count, std::size_t size = 500, Packet_Type type = COMMAND) {
        const std::string text(size - 11, 'x');
        for (int i = 0; i < count; ++i) {
            OutgoingResendingPacket packet = OutgoingCommandPacket(Role::server, text, 1);
            if (type == COMMAND_LOW) packet = OutgoingCommandLowPacket(Role::server, text, 1);
            packet.set_number(++numbers[type]);
            window.enqueue(std::move(packet));
        }
    }

    int launch_all() {
        int count = 0;
        while (window.launch_next(0)) ++count;
        return count;
    }

    /// Acknowledges the oldest packet, and answers how many that lets go.
    int acknowledge() {
        EXPECT_TRUE(window.acknowledge(COMMAND, acknowledged++));
        return launch_all();
    }

    Send_Window window{500};
    std::map<Packet_Type, Packet_Number> numbers;
    std::uint16_t acknowledged = 0;
};

TEST_F(SendWindow, GrowsFastUntilAResendAndSlowlyAfterIt) {
    enqueue(100);
    EXPECT_EQ(launch_all(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(acknowledge(), 2);
    EXPECT_FALSE(window.acknowledge(COMMAND, 0));

    // From 2000 to 500, with the threshold at 1000; the second resend belongs to the same congestion.
    window.note_resend(500);
    window.note_resend(500);
    // The window goes to 1000, 1250, 1450, 1622, 1776, 1916 and 2046, with 2000 bytes in flight at first.
    for (const int launched : {0, 0, 1, 2, 1, 1, 2}) EXPECT_EQ(acknowledge(), launched);
}

TEST_F(SendWindow, SpansAtMost128Ids) {
    enqueue(400, 20);
    for (launch_all(); acknowledged < 200;) acknowledge();
    EXPECT_TRUE(window.ackWaiterTooLarge());
    EXPECT_TRUE(window.acknowledge(COMMAND, 201));
    EXPECT_EQ(launch_all(), 0);
    EXPECT_EQ(acknowledge(), 2);
}

TEST_F(SendWindow, PrefersOrdinaryCommands) {
    enqueue(1, 500, COMMAND_LOW);
    enqueue(1);
    EXPECT_EQ(window.launch_next(0)->packet.getType(), COMMAND);
    EXPECT_EQ(launch_all(), 0);
    EXPECT_EQ(acknowledge(), 1);
}

TEST(AckWaiter, CountsItsTriesWhenTheClockJumps) {
    AckWaiter waiter{OutgoingCommandPacket(Role::client, "hi", 1), 1'000'000};
    std::uint64_t now = 900'000;
    std::set<std::string_view> complaints;
    for (std::string_view complaint; waiter.nextTry(now, complaint); now += 40'000) complaints.insert(complaint);
    EXPECT_EQ(waiter.tries, 10U);
    EXPECT_EQ(complaints, (std::set<std::string_view>{"detected incorrectly running system clock (<)",
                                                      "detected incorrectly running system clock (>)"}));
}

// The peer's last sign of progress restarts the time of an ordinary packet, but not of a login or a goodbye, and a
// sign from before the packet left, or from a time yet to come, changes nothing.
TEST(AckWaiter, HasItsTimeFromThePeersLastProgressUnlessItIsALoginOrAGoodbye) {
    enum class Mark { none, initial, final };
    struct Case {
        Mark mark;
        std::optional<std::uint64_t> progress;
        std::uint64_t last_try; ///< The last moment at which a try still has time.
    };
    constexpr std::uint64_t sent = 100'000;
    for (const Case& c : {
             Case{Mark::none, std::nullopt, sent + 17'999},
             Case{Mark::none, sent + 10'000, sent + 27'999},
             Case{Mark::none, sent - 1, sent + 17'999},
             Case{Mark::initial, sent + 10'000, sent + 4'999},
             Case{Mark::final, sent + 10'000, sent + 4'999},
         }) {
        for (const std::uint64_t now : {c.last_try, c.last_try + 1}) {
            OutgoingCommandPacket packet(Role::client, "hi", 1);
            if (c.mark == Mark::initial) packet.makeInitialPacket();
            if (c.mark == Mark::final) packet.makeFinalPacket();
            AckWaiter waiter{std::move(packet), sent};
            std::string_view complaint;
            EXPECT_EQ(waiter.nextTry(now, complaint, c.progress), now == c.last_try)
                << static_cast<int>(c.mark) << " at " << now - sent;
            EXPECT_TRUE(complaint.empty());
        }
    }
    // Progress that the clock has not reached yet is no progress.
    AckWaiter waiter{OutgoingCommandPacket(Role::client, "hi", 1), sent};
    std::string_view complaint;
    EXPECT_FALSE(waiter.nextTry(sent + 18'000, complaint, sent + 20'000));
}

class SortList : public testing::Test {
protected:
    static constexpr std::uint8_t boundary = 0x10;

    static IncomingResendingPacket packet(std::uint16_t id, std::string_view text, std::uint8_t flags = 0) {
        Bytes datagram(wire::tag_size);
        Byte_Writer(datagram).big_endian(id).byte(flags | 2).bytes(bytes_of(text));
        return {Role::client, datagram};
    }

    bool add(std::uint16_t id, std::string_view text, std::uint8_t flags = 0) {
        return list.add(packet(id, text, flags));
    }

    std::string take_all() {
        std::string texts;
        for (auto run = list.take(); !run.empty(); list.done(), run = list.take()) {
            for (const auto& packet : run) texts += text_of(packet.payload());
            texts += ';';
        }
        return texts;
    }

    /// Split commands longer than this are too long to take.
    static constexpr std::size_t largest_command = 8;

    Sort_List list{largest_command};
};

TEST_F(SortList, JoinsARunAcrossTheWrapOnceItIsWhole) {
    for (const std::uint16_t id : {20000, 40000, 65533}) list.set_last_complete(id);
    EXPECT_TRUE(add(2, "next"));
    EXPECT_TRUE(add(65534, "a", boundary));
    EXPECT_TRUE(add(1, "d", boundary));
    EXPECT_TRUE(add(65535, "b"));
    EXPECT_FALSE(add(65535, "again"));
    EXPECT_EQ(take_all(), "");
    EXPECT_TRUE(add(0, "c"));
    EXPECT_EQ(take_all(), "abcd;next;");
    EXPECT_FALSE(add(2, "late"));
}

TEST_F(SortList, DiscardsACommandThatGrowsTooLongAndTakesWhatFollowsIt) {
    EXPECT_TRUE(add(0, "aaaa", boundary));
    EXPECT_TRUE(add(4, "z", boundary));
    EXPECT_TRUE(add(5, "next"));
    EXPECT_TRUE(add(1, "bbbb"));
    EXPECT_EQ(take_all(), "");
    EXPECT_FALSE(list.take_discarded());
    // Its fragments may well come in after that; even the last.
    EXPECT_TRUE(add(2, "cccc"));
    EXPECT_EQ(take_all(), "");
    EXPECT_TRUE(list.take_discarded());
    EXPECT_FALSE(add(1, "bbbb"));
    EXPECT_TRUE(add(3, "dddd"));
    EXPECT_EQ(take_all(), "next;");
    EXPECT_FALSE(list.take_discarded());

    EXPECT_TRUE(add(6, "eeee", boundary));
    EXPECT_TRUE(add(7, "ffff"));
    EXPECT_TRUE(add(8, "g", boundary));
    EXPECT_EQ(take_all(), "eeeeffffg;");
}

TEST_F(SortList, DiscardsASplitCommandThatFillsTheReceiveWindowWithoutItsEnd) {
    // The last that a receiver which has delivered nothing yet can take.
    constexpr std::uint16_t last = Packet_Ids::window_ahead - 1;
    Sort_List endless;
    EXPECT_TRUE(endless.add(packet(0, "a", boundary)));
    for (std::uint16_t id = 1; id < last; ++id) EXPECT_TRUE(endless.add(packet(id, "b")));
    EXPECT_TRUE(endless.take().empty());
    EXPECT_FALSE(endless.take_discarded());
    EXPECT_TRUE(endless.add(packet(last, "b")));
    EXPECT_TRUE(endless.take().empty());
    EXPECT_TRUE(endless.take_discarded());

    // What comes of it later is dropped, up to its end.
    constexpr std::uint16_t end = last + 10;
    for (std::uint16_t id = last + 1; id < end; ++id) EXPECT_TRUE(endless.add(packet(id, "b")));
    EXPECT_TRUE(endless.add(packet(end, "z", boundary)));
    EXPECT_TRUE(endless.add(packet(end + 1, "next")));
    const auto next = endless.take();
    ASSERT_EQ(next.size(), 1U);
    EXPECT_EQ(text_of(next.front().payload()), "next");
}

TEST(SortListInDelivery, HoldsBehindTheCommandAsMuchAsABoundOfBytesAndNoMore) {
    constexpr std::size_t bound = 200'000;
    constexpr std::int64_t window = 128;
    Sort_List list(std::numeric_limits<std::size_t>::max(), bound);
    const auto command = [](std::uint16_t id) {
        Bytes datagram(wire::tag_size);
        Byte_Writer(datagram).big_endian(id).byte(2).bytes(Bytes(100, 'x'));
        return IncomingResendingPacket(Role::client, datagram);
    };
    EXPECT_TRUE(list.add(command(0)));
    EXPECT_EQ(list.take().size(), 1U);

    std::uint16_t next = 1;
    while (list.is_within_reach(next, window)) EXPECT_TRUE(list.add(command(next++)));
    // Those behind it have been acknowledged, and an honest sender may be far beyond its window.
    EXPECT_GT(next, 1 + window);
    EXPECT_LT((next - 1) * 100, bound);
    EXPECT_TRUE(list.is_within_reach(next - 1, window)) << "again, for an acknowledgement that was lost";

    list.done();
    EXPECT_TRUE(list.is_within_reach(next, window));
    EXPECT_FALSE(list.is_within_reach(next + window, window)) << "past the first one missing";
}

// A sender that is told of a command only once it has been handed over is told of a split command's first fragments as
// soon as they are found to be no end, or a command longer than its window could never come whole.
class SortListOnHandOver : public SortList {
protected:
    bool add(std::uint16_t id, std::string_view text, std::uint8_t flags = 0) {
        return late.add(packet(id, text, flags));
    }

    std::vector<std::uint16_t> acknowledgeable() {
        std::vector<std::uint16_t> ids;
        const Packet_Run run = late.take_acknowledgeable();
        for (Packet_Number number = run.begin; number < run.end; ++number) ids.push_back(number.id());
        return ids;
    }

    static constexpr std::size_t any = std::numeric_limits<std::size_t>::max();
    Sort_List late{any, any, any, Sort_List::Acknowledgement::on_hand_over};
};

TEST_F(SortListOnHandOver, AcknowledgesTheEndOfACommandOnlyOnceItAndAllBeforeItHaveBeenHandedOver) {
    EXPECT_TRUE(add(0, "a", boundary));
    EXPECT_TRUE(add(1, "b"));
    EXPECT_TRUE(add(3, "next"));
    EXPECT_TRUE(late.take().empty());
    EXPECT_THAT(acknowledgeable(), testing::ElementsAre(0, 1));
    EXPECT_TRUE(late.may_acknowledge(1));
    EXPECT_FALSE(late.may_acknowledge(3));

    EXPECT_TRUE(add(2, "c", boundary));
    EXPECT_EQ(late.take().size(), 3U);
    EXPECT_THAT(acknowledgeable(), testing::IsEmpty());
    EXPECT_FALSE(late.may_acknowledge(2)) << "it is being handed over";
    late.done();
    EXPECT_THAT(acknowledgeable(), testing::ElementsAre(2));

    EXPECT_EQ(late.take().size(), 1U);
    EXPECT_FALSE(late.may_acknowledge(3));
    late.done();
    EXPECT_THAT(acknowledgeable(), testing::ElementsAre(3));
    EXPECT_THAT(acknowledgeable(), testing::IsEmpty());
    EXPECT_TRUE(late.may_acknowledge(3)) << "a copy, once it has been handed over";
}

TEST_F(SortList, HandsOutOneCommandAtATime) {
    add(0, "a");
    add(1, "b");
    EXPECT_FALSE(list.take().empty());
    EXPECT_TRUE(list.take().empty());
    list.done();
    EXPECT_EQ(take_all(), "b;");
}

} // namespace
} // namespace com::zentravox::test
