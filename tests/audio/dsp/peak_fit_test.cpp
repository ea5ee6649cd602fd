#include <array>
#include <cmath>
#include <ostream>

#include <gmock/gmock.h>

#include "audio/dsp/peak_fit.hpp"

namespace com::zentravox::audio {
namespace {

struct Peak_Case {
    const char* name;
    float before, at, after; ///< Around the highest correlation, at lag 5.
    std::size_t first, last; ///< The lags searched.
    float period, height;    ///< The top expected.
};

std::ostream& operator<<(std::ostream& stream, const Peak_Case& peak) {
    return stream << peak.name;
}

struct Fitted_Peak_Of : testing::TestWithParam<Peak_Case> {};

TEST_P(Fitted_Peak_Of, LiesWithinTheLagsSearchedAndTheCorrelationsRange) {
    const Peak_Case& peak = GetParam();
    std::array<float, 11> correlations{};
    correlations.fill(-0.5F);
    correlations[4] = peak.before;
    correlations[5] = peak.at;
    correlations[6] = peak.after;
    const Fitted_Peak fitted = fit_peak(correlations, peak.first, peak.last);
    EXPECT_EQ(fitted.lag, 5u);
    EXPECT_NEAR(fitted.period, peak.period, 1e-4);
    EXPECT_NEAR(fitted.height, peak.height, 1e-4);
    EXPECT_GE(fitted.period, static_cast<float>(peak.first));
    EXPECT_LE(fitted.period, static_cast<float>(peak.last));
    EXPECT_LE(fitted.height, 1.0F);
}

INSTANTIATE_TEST_SUITE_P(
    Voice_Detector, Fitted_Peak_Of,
    testing::Values(Peak_Case{"ASymmetricPeak", 0.5F, 0.8F, 0.5F, 2, 8, 5, 0.8F},
                    // The parabola through 0.4, 0.8, 0.6 tops at 5 + 0.1666 with 0.8 + 0.2² / (8 × 0.6).
                    Peak_Case{"APeakLeaningLater", 0.4F, 0.8F, 0.6F, 2, 8, 5 + 0.2F / 1.2F, 0.8F + 0.04F / 4.8F},
                    Peak_Case{"APeakAtTheLastLagWithALowerNeighbour", 0.6F, 0.8F, 0.4F, 2, 5, 5 - 0.2F / 1.2F,
                              0.8F + 0.04F / 4.8F},
                    // Beyond the last lag the correlation still climbs: the top lies outside, so the last lag stands.
                    Peak_Case{"ARiseBeyondTheLastLag", 0.3F, 0.5F, 0.69F, 2, 5, 5, 0.5F},
                    Peak_Case{"ASteepRiseBeyondTheLastLag", 0.1F, 0.5F, 0.95F, 2, 5, 5, 0.5F},
                    Peak_Case{"ARiseBeforeTheFirstLag", 0.9F, 0.6F, 0.2F, 5, 8, 5, 0.6F},
                    Peak_Case{"ARiseBeforeTheFirstLagThatBendsBack", 0.61F, 0.6F, 0.5F, 5, 8, 5, 0.6F},
                    Peak_Case{"APeakAtTheTopOfTheRange", 0.999F, 1.0F, 0.5F, 2, 8, 5 - 0.499F / 1.002F, 1.0F}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace com::zentravox::audio
