/*
 * Checks a queue that runs posted calls one after another on a thread of its own. Results come
 * back through a mailbox, whose blocking read also tells the test when a call has run. Covered are
 * the order per posting thread, the copying of text arguments, what start and stop do to queued
 * calls, and a stop from within a callback.
 */
#include "common/threads/async_callbacks.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "strings/concat.hpp"
#include "support/wait.hpp"

namespace com::zentravox {
namespace {

// Global because host_function is a plain function without a user pointer. The tests share it, so
// each one must read everything it causes to be posted, or the next test would find it.
test::Mailbox<std::string> heard;

void host_function(int number, const char* text) {
    heard.post(concat(number, text ? text : "null"));
}

TEST(AsyncCallbacks, CallsOfEachThreadRunInOrderOnTheCallbackThread) {
    GlobcalAsyncCallbacks callbacks;
    callbacks.start();
    std::vector<int> next(2);
    const auto post_many = [&](std::size_t poster) {
        for (int i = 0; i < 500; ++i) {
            // The poster and i are copied, since they are gone when the call runs. The counters
            // need no lock, as they are changed on the callback thread only.
            callbacks.post([&, poster, i] { EXPECT_TRUE(callbacks.is_callback_thread() && next[poster]++ == i); });
        }
    };
    { const std::jthread first(post_many, 0), second(post_many, 1); }
    // Both posting threads have been joined by now, so this call is queued behind their 1000
    // calls, and hearing it means that the counters are final.
    callbacks.post([] { heard.post("done"); });
    ASSERT_EQ(heard.next(), "done");
    EXPECT_EQ(next, std::vector({500, 500}));
    EXPECT_FALSE(callbacks.is_callback_thread());
}

TEST(AsyncCallbacks, TextsAreCopiedAndNullStaysNull) {
    test::Mailbox<bool> gate;
    GlobcalAsyncCallbacks callbacks;
    callbacks.start();
    // Holds up the queue until the text has been changed. Without it the call could run early and
    // pass even if only the pointer had been kept.
    callbacks.post([&] { gate.next(); });
    std::string text = "before";
    callbacks.post_call(host_function, 1, text.c_str());
    // A null function is skipped without harm: the next thing heard after call 1 is call 3.
    callbacks.post_call(static_cast<void (*)(int)>(nullptr), 2);
    callbacks.post_call(host_function, 3, static_cast<const char*>(nullptr));
    text = "after";
    gate.post(true);
    EXPECT_EQ(heard.next(), "1before");
    EXPECT_EQ(heard.next(), "3null");
}

TEST(AsyncCallbacks, NothingFromBeforeAStartRuns) {
    GlobcalAsyncCallbacks callbacks;
    callbacks.post_call(host_function, 1, "never started");
    callbacks.start();

    // This call lasts until the stop has begun, which shows in a new call being dropped at once.
    const auto token = std::make_shared<int>();
    callbacks.post([&] {
        heard.post("running");
        EXPECT_TRUE(test::eventually([&] {
            // A dropped call destroys its copy of the probe at once, which brings the count back
            // to 1. A queued call would keep it at 2.
            const auto probe = std::make_shared<int>();
            callbacks.post([probe] { heard.post("queued"); });
            return probe.use_count() == 1;
        }));
    });
    callbacks.post([token] { heard.post("queued"); });
    // Waits until the first call is running, as a stop before that could discard it.
    EXPECT_EQ(heard.next(), "running");
    callbacks.stop();
    callbacks.post([token] { heard.post("stopped"); });
    // Both copies of the token are gone: the call waiting at the stop was discarded, and the one
    // posted afterwards was not kept.
    EXPECT_EQ(token.use_count(), 1);

    callbacks.start();
    callbacks.post([] { heard.post("restarted"); });
    // The mailbox keeps its order, so a discarded call that had run after all would be heard here
    // first.
    EXPECT_EQ(heard.next(), "restarted");
}

TEST(AsyncCallbacks, ACallbackCannotStopItsOwnThread) {
    GlobcalAsyncCallbacks callbacks;
    callbacks.start();
    // The refused stop must leave the queue in working order, which the next call shows.
    callbacks.post([&] { EXPECT_THROW(callbacks.stop(), std::system_error); });
    callbacks.post([] { heard.post("still running"); });
    EXPECT_EQ(heard.next(), "still running");
}

} // namespace
} // namespace com::zentravox
