#include "server/net/attempt_registry.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/transport/engine_pair.hpp"

namespace com::zentravox::server::net {
namespace {

struct Protection : testing::Test {
    void attempt(int count) {
        for (; count > 0; --count) registry.add(test::endpoint("192.0.2.1", 5000));
    }

    void pass_windows(int count, int attempts_in_each) {
        for (; count > 0; --count) {
            attempt(attempts_in_each);
            registry.close_window();
        }
    }

    Attempt_Registry registry;
    test::Log_Capture log;
};

TEST_F(Protection, RisesOnTheTwentiethAndTheHundredthAttemptOfAWindow) {
    pass_windows(3, 19);
    for (int attempts = 1; attempts <= 120; ++attempts) {
        attempt(1);
        EXPECT_EQ(registry.level(), attempts < 20 ? 0U : attempts < 100 ? 1U : 2U) << attempts;
    }
    ASSERT_EQ(log.records().size(), 2U);
    EXPECT_EQ(log.records()[0].message, "Increased protection level to: 1");
    EXPECT_EQ(log.records()[0].channel, "PacketLimiter");
}

TEST_F(Protection, FallsByOneAfter32CalmWindowsInARow) {
    pass_windows(1, 100);
    pass_windows(31, 99);
    pass_windows(1, 100);
    pass_windows(31, 0);
    EXPECT_EQ(registry.level(), 2U);
    pass_windows(1, 50);
    EXPECT_EQ(registry.level(), 1U);
    EXPECT_TRUE(log.contains("Decreased protection level to: 1"));

    pass_windows(40, 20);
    pass_windows(31, 19);
    EXPECT_EQ(registry.level(), 1U);
    pass_windows(1, 19);
    EXPECT_EQ(registry.level(), 0U);
    pass_windows(40, 0);
    EXPECT_EQ(registry.level(), 0U);
}

} // namespace
} // namespace com::zentravox::server::net
