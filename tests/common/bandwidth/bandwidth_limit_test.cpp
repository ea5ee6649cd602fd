#include "common/bandwidth/bandwidth_limit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "common/bandwidth/bandwidth_calculator.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::bandwidth {

void PrintTo(const Tokens& tokens, std::ostream* out) {
    *out << "{up " << tokens.up << ", down " << tokens.down << "}";
}

namespace {

using namespace std::chrono_literals;

Tokens ask(Bandwidth_Limit_Leaf& leaf, Tokens request) {
    leaf.try_commit_tokens(request);
    return request;
}

/// The instance, one server and one transfer.
struct Tree {
    Tree() {
        node.set_parent(&root);
        leaf.set_parent(&node);
    }

    std::uint64_t upload(std::uint64_t bytes) { return ask(leaf, {bytes, 0}).up; }

    void idle() {
        for (int tick = 0; tick < 100; ++tick) root.time_tick();
    }

    /// What greedy requests get until the tree refuses.
    Tokens drain() {
        Tokens moved;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const Tokens granted = ask(leaf, {16384, 16384});
            if (granted == Tokens{}) break;
            moved += granted;
        }
        return moved;
    }

    Bandwidth_Limit_Root root;
    Bandwidth_Limit_Node node;
    Bandwidth_Limit_Leaf leaf;
};

class Limiter : public testing::Test, public Tree {};

TEST_F(Limiter, GreedyTransfersMoveWhatTheTightestLimitSays) {
    Bandwidth_Limit_Leaf sibling, cousin;
    sibling.set_parent(&node);
    cousin.set_parent(&root);
    root.set_limit({160'000, 32'000});
    node.set_limit({48'000, unlimited});
    leaf.set_limit({16'000, 8'000});

    test::Manual_Clock clock;
    BandwidthCalculator all(clock.now());
    BandwidthCalculator of_leaf(clock.now(), &all), of_sibling(clock.now(), &all), of_cousin(clock.now(), &all);
    for (std::uint64_t tick = 0; tick < 10 * ticks_per_second; ++tick) {
        root.time_tick();
        for (int attempt = 0; attempt < 3; ++attempt) {
            of_leaf.add_bytes(clock.now(), ask(leaf, {16384, 16384}));
            of_sibling.add_bytes(clock.now(), ask(sibling, {16384, 16384}));
            of_cousin.add_bytes(clock.now(), ask(cousin, {16384, 16384}));
        }
        clock.advance(62500us);
    }
    using Rate = Up_Down<double>;
    EXPECT_EQ(of_leaf.get_bandwidth(clock.now(), 5), (Rate{16'000, 8'000}));
    EXPECT_EQ(of_sibling.get_bandwidth(clock.now(), 5), (Rate{32'000, 24'000}));
    EXPECT_EQ(of_cousin.get_bandwidth(clock.now(), 5), (Rate{112'000, 0}));
    EXPECT_EQ(all.get_average_bandwidth(clock.now()), (Rate{160'000, 32'000}));
}

TEST_F(Limiter, ARequestIsNeverCutToACrumb) {
    root.set_limit({16'000, 16'000});
    EXPECT_EQ(upload(1), 0u);
    root.time_tick();
    EXPECT_EQ(upload(700), 700u);
    EXPECT_EQ(upload(400), 0u);
    EXPECT_EQ(upload(200), 200u);
}

/// Transfers that wait ask again after each tick, in the order in which they were refused, and a granted one asks
/// again after the rest. Each wants a whole chunk.
struct Waiting_Transfers {
    Waiting_Transfers(std::size_t count, Bandwidth_Limit_parent& parent) : leaves(count) {
        for (std::size_t index = 0; index < count; ++index) {
            leaves[index].set_parent(&parent);
            queue.push_back(index);
        }
    }

    /// How many ticks pass until every one has had tokens, and how many were handed out in them.
    std::pair<std::size_t, std::uint64_t> round(Bandwidth_Limit_Root& root) {
        std::vector<bool> served(leaves.size());
        std::uint64_t handed_out = 0;
        for (std::size_t tick = 1; tick <= 10 * leaves.size(); ++tick) {
            root.time_tick(queue.size());
            std::vector<std::size_t> refused, granted;
            for (const std::size_t index : queue) {
                const std::uint64_t tokens = ask(leaves[index], {0, 16384}).down;
                handed_out += tokens;
                (tokens == 0 ? refused : granted).push_back(index);
                if (tokens != 0) served[index] = true;
            }
            queue = std::move(refused);
            queue.insert(queue.end(), granted.begin(), granted.end());
            if (std::ranges::count(served, true) == std::ssize(served)) return {tick, handed_out};
        }
        return {0, handed_out};
    }

    std::vector<Bandwidth_Limit_Leaf> leaves;
    std::vector<std::size_t> queue;
};

TEST(Limits, TheTokensOfTheSmallestLimitGoRoundEveryWaitingTransferWithinTwoSeconds) {
    for (const bool root_binds : {false, true}) {
        for (const std::size_t count : {1, 32, 33, 500, 600, 2048, 4096}) {
            Tree tree;
            Bandwidth_Limit_common& binding = root_binds ? static_cast<Bandwidth_Limit_common&>(tree.root) : tree.node;
            binding.set_limit({smallest_limit, smallest_limit});
            tree.root.time_tick();
            tree.drain(); // What the root saved up before.
            Waiting_Transfers waiting(count, tree.node);
            const auto [ticks, handed_out] = waiting.round(tree.root);
            EXPECT_GE(ticks, 1u) << count;
            EXPECT_LE(ticks, 2 * ticks_per_second) << count;
            EXPECT_LE(handed_out, ticks * smallest_portion) << count;
        }
    }
}

TEST_F(Limiter, OnlyTheRootSavesUpAndOnlyToItsBurst) {
    const auto after_idling = [&] {
        idle();
        return upload(1'000'000);
    };
    EXPECT_EQ(after_idling(), 1'000'000u) << "an unlimited root must not wrap round";
    root.set_limit({16'000, 16'000});
    root.set_burst_limit({1, 1});
    EXPECT_EQ(after_idling(), 16'000u);
    root.set_burst_limit({48'000, 48'000});
    EXPECT_EQ(after_idling(), 48'000u);
    leaf.set_limit({1000, 1000});
    EXPECT_EQ(leaf.get_limit(), (Tokens{5760, 5760}));
    EXPECT_EQ(after_idling(), 360u);
}

TEST(Limits, BindBeforeTheNextTickAtEveryLevel) {
    using Level_Of = Bandwidth_Limit_common& (*)(Tree&);
    struct Level {
        const char* name;
        Level_Of of;
        /// Only the root saves up, and a second's worth is its burst.
        Tokens saved;
    };
    const Level levels[] = {
        {"root", [](Tree& tree) -> Bandwidth_Limit_common& { return tree.root; }, {16'000, 16'000}},
        {"node", [](Tree& tree) -> Bandwidth_Limit_common& { return tree.node; }, {}},
        {"leaf", [](Tree& tree) -> Bandwidth_Limit_common& { return tree.leaf; }, {}},
    };
    for (const Level& level : levels) {
        Tree tree;
        tree.idle();
        tree.drain();
        level.of(tree).set_limit({16'000, 16'000});
        EXPECT_EQ(tree.drain(), level.saved) << level.name;
        tree.root.time_tick();
        EXPECT_EQ(tree.drain(), (Tokens{1000, 1000})) << level.name;
    }
}

TEST_F(Limiter, ALoweredBurstBindsAtOnceAndAnUnlimitedDirectionStaysFree) {
    root.set_limit({16'000, 16'000});
    root.set_burst_limit({48'000, 48'000});
    idle();
    root.set_burst_limit({16'000, 16'000});
    EXPECT_EQ(drain(), (Tokens{16'000, 16'000}));

    root.set_limit({unlimited, unlimited});
    idle();
    root.set_limit({unlimited, 16'000});
    EXPECT_EQ(drain(), (Tokens{100 * 16384, 16'000}));
}

TEST_F(Limiter, EitherEndOfALinkMayGoFirst) {
    Bandwidth_Limit_Leaf().set_parent(&node);
    std::optional<Bandwidth_Limit_Node> other(std::in_place);
    other->set_parent(&root);
    leaf.set_parent(&*other);
    root.time_tick();
    EXPECT_EQ(upload(100), 100u);
    other.reset();
    root.time_tick();
    EXPECT_EQ(upload(100), 0u);
}

} // namespace
} // namespace com::zentravox::bandwidth
