/*
 * Checks the conversions between linear volume and decibels, with -200 dB standing for silence and
 * 30 dB as the upper limit.
 */
#include "audio/format/volume.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace com::zentravox::audio {
namespace {

TEST(Volume, ConvertsBothWaysWithAFloorForSilence) {
    // The sign is ignored: 20 * log10(0.5) = -6.0206.
    EXPECT_NEAR(volume_to_db(-0.5F), -6.0206, 1e-4);
    EXPECT_EQ(volume_to_db(0), -200);
    // Exactly 0 and not 1e-10, so silence survives the round trip.
    EXPECT_EQ(db_to_volume(-200), 0);
    EXPECT_NEAR(db_to_volume(-199.9F), 1.0116e-10, 1e-14);
}

TEST(Volume, RefusesWhatIsTooLoudOrNoNumber) {
    const test::Log_Capture log;
    float factor = 0;
    EXPECT_EQ(db_to_volume("30", factor), Error::ok);
    EXPECT_EQ(db_to_volume("loud", factor), Error::convert_error);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(db_to_volume(30.001F, factor), Error::invalid_parameter_size);
    EXPECT_TRUE(log.contains("decibel_to_volume invalid value 30.001"));
    // Still 10^(30 / 20) from the first call: a refused value leaves the output alone.
    EXPECT_NEAR(factor, 31.623, 1e-3);
}

} // namespace
} // namespace com::zentravox::audio
