/*
 * Checks the stopwatch against a clock that moves only when told to, so the limits are exact to
 * the millisecond and nothing sleeps.
 */
#include "common/time/custom_timing.hpp"

#include <gtest/gtest.h>

#include "support/manual_clock.hpp"

namespace com::zentravox {
namespace {

using namespace std::chrono_literals;

TEST(CustomTiming, RestartsOnlyOnceTheTimeHasElapsed) {
    test::Manual_Clock clock;
    CustomTiming watch(true, clock);
    clock.advance(99ms);
    EXPECT_FALSE(watch.timeElapsedIfSoRestart(100));
    // The largest possible period must not wrap around and count as elapsed.
    EXPECT_FALSE(watch.timeElapsed(UINT64_MAX));
    // The failed attempt has not restarted the watch.
    EXPECT_EQ(watch.getElapsedTime(), 99u);
    clock.advance(1ms);
    EXPECT_TRUE(watch.timeElapsedIfSoRestart(100));
    EXPECT_EQ(watch.getElapsedTime(), 0u);
}

TEST(CustomTiming, TheStartMovesOnlyForwardsAndOneInTheFutureCountsAsElapsed) {
    const test::Manual_Clock clock;
    CustomTiming watch(true, clock);
    watch.set_if_newer(1);
    EXPECT_FALSE(watch.timeElapsed(100));
    // The new start lies one millisecond ahead of the clock, which counts as elapsed at once.
    watch.set_if_newer(steady_milliseconds(clock) + 1);
    EXPECT_TRUE(watch.timeElapsed(100));
}

} // namespace
} // namespace com::zentravox
