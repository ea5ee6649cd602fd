/*
 * Checks timers whose callbacks run on one shared timer thread. The first test calls tick directly
 * with chosen times, while the others insert timers and observe the real thread through mailboxes
 * and atomics. They pin what removal promises: it waits for a callback in progress, works from
 * within a callback, and keeps removed or destroyed timers from being called again.
 */
#include "common/time/periodic_timer.hpp"

#include <gmock/gmock.h>

#include <array>
#include <memory>
#include <vector>

#include "support/wait.hpp"

namespace com::zentravox {
namespace {

class PeriodicTimer : public testing::Test {
protected:
    // Ends the shared thread after each test, when the timers local to the test body are already
    // destroyed.
    ~PeriodicTimer() override { TimerThread::terminate(); }

    /// Returns after at least one whole pass of the timer thread.
    static void wait_for_a_pass() {
        test::Mailbox<bool> ticks;
        Function_Timer witness(0, "witness", [&](std::uint64_t) { ticks.post(true); });
        witness.insertTimerEvent();
        // The first tick may belong to a pass that was under way when the witness joined. By the
        // third, the pass of the second has run from start to end.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(ticks.next());
    }
};

TEST_F(PeriodicTimer, FiresWhenThePeriodHasPassedOrTimeWentBack) {
    std::vector<std::uint64_t> fired;
    Function_Timer timer(100, "test", [&](std::uint64_t now) { fired.push_back(now); });
    // The first tick fires. 1250 comes late and the next period counts from there, so 1349 is 99
    // ms later and stays quiet; counted from 1200 it would fire. 500 lies before the last call and
    // fires at once.
    for (const std::uint64_t now : {1000u, 1099u, 1100u, 1250u, 1349u, 500u}) timer.tick(now);
    EXPECT_THAT(fired, testing::ElementsAre(1000, 1100, 1250, 500));
}

TEST_F(PeriodicTimer, RemovalWaitsForTheCallbackInProgress) {
    test::Mailbox<bool> entered;
    std::atomic<bool> removing = false;
    std::atomic<int> in_progress = 0;
    Function_Timer timer(0, "slow", [&](std::uint64_t) {
        ++in_progress;
        entered.post(true);
        EXPECT_TRUE(test::eventually([&] { return removing.load(); }));
        --in_progress;
    });
    timer.insertTimerEvent();
    ASSERT_TRUE(entered.next());
    // Must be set before the removal: the callback waits for this flag and the removal waits for
    // the callback.
    removing = true;
    timer.removeTimerEvent();
    EXPECT_EQ(in_progress, 0);

    while (!entered.empty()) entered.next();
    // The mailbox was emptied of earlier calls, so anything found after another pass would be a
    // call made after the removal.
    wait_for_a_pass();
    EXPECT_TRUE(entered.empty());
}

TEST_F(PeriodicTimer, ACallbackMayRemoveItselfAndDestroyOthers) {
    std::array<std::unique_ptr<Function_Timer>, 4> timers;
    std::atomic<int> calls = 0;
    for (auto& timer : timers) {
        timer = std::make_unique<Function_Timer>(0, "rival", [&](std::uint64_t) {
            // Runs inside the timer's own callback, so this removal must not wait for that
            // callback to finish.
            timer->removeTimerEvent();
            for (auto& other : timers) {
                // The others belong to the pass in progress, which must then skip them although it
                // was about to call them.
                if (other != timer) other.reset();
            }
            ++calls;
        });
    }
    // Started from the timer thread, so that all join the same pass.
    Function_Timer starter(0, "starter", [&](std::uint64_t) {
        for (const auto& timer : timers) timer->insertTimerEvent();
        starter.removeTimerEvent();
    });
    starter.insertTimerEvent();
    ASSERT_TRUE(test::eventually([&] { return calls > 0; }));
    wait_for_a_pass();
    // Whichever timer came first removed itself and destroyed the other three.
    EXPECT_EQ(calls, 1);
}

TEST_F(PeriodicTimer, TheThreadComesBackAfterTermination) {
    for (int round = 0; round < 2; ++round) {
        TimerThread::terminate();
        // Removes a timer that was never inserted, while no thread is running. Its empty function
        // is never called.
        Function_Timer(0, "never started", {}).removeTimerEvent();
        wait_for_a_pass();
    }
}

} // namespace
} // namespace com::zentravox
