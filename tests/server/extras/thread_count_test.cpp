/*
 * Checks that an owner can wait for the threads it has counted, and that counting out too often
 * ends the process.
 */
#include "common/threads/thread_count.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace com::zentravox {
namespace {

TEST(Thread_Count, TheOwnerWaitsForThreadsThatItCountedIn) {
    ThreadCount count("workers");
    std::atomic<int> finished = 0;
    std::vector<std::jthread> workers;
    for (int i = 0; i < 8; ++i) {
        // Counting in before the thread starts keeps the wait below from seeing zero too early.
        count.increaseThreadCount();
        workers.emplace_back([&] {
            // With true, the guard takes over the owner's count and only counts out. Declared
            // first, it is destroyed last, so nested and own are already gone when the wait ends;
            // the registry then holds one entry.
            const ThreadCountGuard counted(&count, true);
            const ThreadCountGuard nested(&count);
            const ThreadCount own("made on any thread");
            ++finished;
        });
    }
    count.waitForThreadsToFinish();
    EXPECT_EQ(finished, 8);
    EXPECT_EQ(count.getCurrentActiveThreadCount(), 0);
    EXPECT_EQ(ThreadCountRegistry::getInstance()->size(), 1u);
}

TEST(Thread_Count_DeathTest, CountingOutAThreadThatWasNeverCountedIsCritical) {
    ThreadCount count("idle");
    EXPECT_DEATH(count.decreaseThreadCount(), "");
    EXPECT_DEATH(ThreadCountGuard(&count, true), "");
}

} // namespace
} // namespace com::zentravox
