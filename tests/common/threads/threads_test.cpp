/*
 * Checks that a spawned thread really gets the stack size it was given, and that the counting lock
 * excludes other threads, may be nested, and keeps statistics for each place in the code.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/threads/scoped_count_mutex.hpp"
#include "common/threads/thread_spawn.hpp"

namespace com::zentravox {
namespace {

TEST(ThreadSpawn, TheThreadHasTheStackThatWasAskedFor) {
    // Well above the 8 MiB that are usual on Linux, so a request that was ignored would show.
    constexpr std::size_t asked = 24 * 1024 * 1024;
    std::size_t size = 0;
    // Has to run on the new thread, since it asks for the attributes of the calling thread. The
    // result is read only after the join.
    const auto measure = [&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    };
    ThreadSpawnHandle thread = ThreadSpawn(measure, asked);
    thread.join();
    EXPECT_FALSE(thread.joinable());
    EXPECT_GE(size, asked);
}

TEST(ScopedCountMutex, ExcludesOtherThreadsAndCountsEachPlace) {
    std::recursive_mutex mutex;
    int guarded = 0;
    const auto work = [&] {
        for (int i = 0; i < 100; ++i) {
            const ScopedCountMutex outer(mutex, "work", 1, "outer");
            // The same thread locks the mutex again, which only a recursive mutex allows.
            const ScopedCountMutex inner(mutex, "work", 2, "inner");
            ++guarded;
        }
    };
    { const std::jthread first(work), second(work); }
    EXPECT_EQ(guarded, 200);
    const auto inner = ScopedCountMutex::statistics("work", 2).value();
    EXPECT_EQ(inner.position, "inner");
    EXPECT_EQ(inner.locks, 200u);
    // Whoever gets here already holds the mutex through the outer lock and never has to wait. The
    // outer count depends on scheduling and is not checked.
    EXPECT_EQ(inner.contended, 0u);
}

} // namespace
} // namespace com::zentravox
