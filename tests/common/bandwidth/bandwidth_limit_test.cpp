#include "common/bandwidth/bandwidth_limit.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "common/bandwidth/bandwidth_calculator.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox::bandwidth {
namespace {

using namespace std::chrono_literals;

Tokens ask(Bandwidth_Limit_Leaf& leaf, Tokens request) {
    leaf.try_commit_tokens(request);
    return request;
}

class Limiter : public testing::Test {
protected:
    Limiter() {
        node.set_parent(&root);
        leaf.set_parent(&node);
    }

    std::uint64_t upload(std::uint64_t bytes) { return ask(leaf, {bytes, 0}).up; }

    Bandwidth_Limit_Root root;
    Bandwidth_Limit_Node node;
    Bandwidth_Limit_Leaf leaf;
};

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

TEST_F(Limiter, OnlyTheRootSavesUpAndOnlyToItsBurst) {
    const auto after_idling = [&] {
        for (int tick = 0; tick < 100; ++tick) root.time_tick();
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
