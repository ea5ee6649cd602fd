/*
 * Plans, pauses and resumes a Request_Timer under a clock that moves by hand. The io_context runs
 * the waits, while the clock decides how long is left, so hours can pass without real waiting.
 */
#include "http/revocation/request_timer.hpp"

#include <gtest/gtest.h>

#include "http/revocation/unix_time.hpp"
#include "support/manual_clock.hpp"

namespace com::zentravox3::zv_common {
namespace {

using namespace std::chrono_literals;

class RequestTimer : public testing::Test {
protected:
    std::uint64_t unix_time_in(std::chrono::seconds duration) const { return (unix_now(clock) + duration).count(); }

    zentravox::test::Manual_Clock clock;
    boost::asio::io_context io;
    int firings = 0;
    // A wait that is cancelled, as by a pause, ends with an error and is not counted as a firing.
    Request_Timer timer{io, [this](const boost::system::error_code& error) { firings += error ? 0 : 1; }, clock};
};

TEST_F(RequestTimer, StartsAtOnceUnlessItIsDueLater) {
    EXPECT_EQ(timer.get_expiration_unix_time(), 0U);
    timer.try_start();
    // No handler has been run yet, so try_start itself made the call.
    EXPECT_EQ(firings, 1);

    timer.expires_in(1h);
    timer.try_start();
    io.poll();
    EXPECT_EQ(firings, 1);
}

TEST_F(RequestTimer, KeepsItsPlanAcrossAPause) {
    timer.expires_in(2h);
    timer.pause();
    clock.advance(1h);
    timer.resume();
    EXPECT_EQ(timer.get_duration_to_next_download(), 1h);
    EXPECT_EQ(timer.get_expiration_unix_time(), unix_time_in(1h));

    timer.pause();
    // Returns at once because the pause left no wait behind. A pending one would block here for an
    // hour.
    io.run();
    EXPECT_EQ(firings, 0);

    clock.advance(2h);
    timer.resume();
    // The earlier run ended for lack of work, which stops the context. Without a restart the next
    // run would return without firing anything.
    io.restart();
    io.run();
    EXPECT_EQ(firings, 1);
}

TEST_F(RequestTimer, RampsUpToFifteenTimesTheDuration) {
    for (int call = 1; call <= 17; ++call) {
        timer.expires_in_with_ramp_up_check(60s);
        // The wait grows from 60s to 900s at call 15, and calls 16 and 17 stay there.
        EXPECT_EQ(timer.get_duration_to_next_download(), std::min(call, 15) * 60s);
    }
}

TEST_F(RequestTimer, TakesAnyUnixTime) {
    timer.init_expiration_with_unix_time(unix_time_in(90s));
    EXPECT_EQ(timer.get_duration_to_next_download(), 90s);
    // A time long past becomes a wait of 1s. The largest value must end up far in the future and
    // not wrap round into the past.
    timer.init_expiration_with_unix_time(1);
    EXPECT_EQ(timer.get_duration_to_next_download(), 1s);
    timer.init_expiration_with_unix_time(UINT64_MAX);
    EXPECT_GT(timer.get_duration_to_next_download(), std::chrono::years(10));
}

} // namespace
} // namespace com::zentravox3::zv_common
