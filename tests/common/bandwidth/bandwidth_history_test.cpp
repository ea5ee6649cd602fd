#include "common/bandwidth/bandwidth_history.hpp"

#include <gtest/gtest.h>

namespace com::zentravox {
namespace {

TEST(BandwidthHistory, SamplesOnceASecondUnlessForced) {
    BandwidthCalculator history(60, 10'000, 100, 100);
    history.updateBandwidthCalculation(10'999, 900, 900);
    EXPECT_EQ(history.getIncomingBandwidthUsage(1), 0);
    history.updateBandwidthCalculation(11'000, 5100, 200);
    EXPECT_EQ(history.getIncomingBandwidthUsage(60), 5000);
    EXPECT_EQ(history.getOutgoingBandwidthUsage(1), 100);
    history.updateBandwidthCalculation(11'500, 5200, 200, true);
    EXPECT_EQ(history.getIncomingBandwidthUsage(1), 200);
    EXPECT_EQ(history.getRunTime(), 1500u);
}

TEST(BandwidthHistory, OldSamplesLeaveTheSpanButNotTheTotal) {
    BandwidthCalculator history(2, 0);
    for (std::uint64_t second = 1; second <= 4; ++second) history.updateBandwidthCalculation(second * 1000, 4000, 0);
    EXPECT_EQ(history.getIncomingBandwidthUsage(2), 0);
    EXPECT_EQ(history.getIncomingTotalBandwidthUsage(), 1000);
    EXPECT_EQ(history.getLastUpdateTime(), 2000u);
}

TEST(BandwidthHistory, TheStartCanBeSetUntilThereIsTraffic) {
    BandwidthCalculator history(60, 0);
    EXPECT_EQ(history.setStartBytes(500, 600), Error::ok);
    history.updateBandwidthCalculation(1000, 510, 620);
    EXPECT_EQ(history.setStartBytes(0, 0), Error::invalid_parameter);
    EXPECT_EQ(history.getIncomingBandwidthUsage(60), 10);
    EXPECT_EQ(history.getOutgoingTotalBandwidthUsage(), 20);
}

} // namespace
} // namespace com::zentravox
