#include "common/bandwidth/bandwidth_calculator.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace com::zentravox::bandwidth {
namespace {

using namespace std::chrono_literals;

constexpr Clock::time_point start{1000h};

TEST(BandwidthCalculator, AYoungOneKnowsOnlyItsAverage) {
    BandwidthCalculator calculator(start);
    calculator.add_bytes(start - 1s, {700, 7});
    EXPECT_TRUE(std::isnan(calculator.get_all_info(start).current.up));
    EXPECT_EQ(calculator.get_bandwidth(start + 500ms, 1).up, 0);

    const auto info = calculator.get_all_info(start + 3500ms);
    EXPECT_EQ(info.average, (Up_Down<double>{200, 2}));
    EXPECT_EQ(info.current, info.average);
    EXPECT_EQ(info.minute, info.average);
    EXPECT_EQ(info.run_seconds, 3u);
}

TEST(BandwidthCalculator, WindowsCoverCompleteSecondsAndForgetAfterAPause) {
    BandwidthCalculator calculator(start);
    for (unsigned second = 0; second <= 100; ++second) calculator.add_bytes(start + second * 1s, {second, 0});

    const auto info = calculator.get_all_info(start + 100s);
    EXPECT_EQ(info.current.up, 97);
    EXPECT_EQ(info.minute.up, 69.5);
    EXPECT_EQ(info.total.up, 5050u);
    EXPECT_TRUE(std::isnan(calculator.get_bandwidth(start + 100s, 0).up));
    EXPECT_TRUE(std::isnan(calculator.get_bandwidth(start + 100s, 61).up));

    EXPECT_EQ(calculator.add_bytes(start + 200s, {1, 0}).up, 5051u);
    EXPECT_EQ(calculator.get_bandwidth(start + 200s, 60).up, 0);
}

} // namespace
} // namespace com::zentravox::bandwidth
