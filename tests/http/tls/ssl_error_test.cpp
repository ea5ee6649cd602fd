/*
 * Checks how numeric TLS errors turn into text and into the broader conditions that callers
 * compare with. One category packs an alert into the upper bits of its value, the other wraps the
 * codes of mbedtls.
 */
#include "http/tls/ssl_error.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http/tls/mbedtls/mbedtls_error.hpp"

namespace com::zentravox::http {
namespace {

using boost::system::error_condition;

// The alert's number starts at bit 16 and its level at bit 24. So 300 | 42 << 16 is 2752812, which
// reads as error 300 with alert 42. Error 301 with the same alert leaves the alert out of its
// text.
TEST(SslError, IsDescribedByItsLowBitsAndItsAlert) {
    const struct {
        int value;
        const char* message;
        int condition;
    } cases[]{
        {200, "Out of memory", 200},
        {300, "SNI or certificate check failed", 300},
        {300 | 42 << 16 | 1 << 24, "SNI or certificate check failed: bad_certificate (42)", 300},
        {300 | 255 << 16, "SNI or certificate check failed: unknown (255)", 300},
        {301 | 42 << 16, "SSL/TLS read error on lower level", 300},
        {307, "SSL/TLS state error", 300},
        {308, "Unknown error", 1},
        {314, "failed to setup stream orientation", 300},
    };
    for (const auto& [value, message, condition] : cases) {
        const boost::system::error_code code(value, ssl_error_catagory());
        EXPECT_EQ(code.message(), message);
        // This goes through the category's own mapping: 301, 307 and 314 all equal condition 300,
        // while the unlisted 308 equals condition 1.
        EXPECT_EQ(code, error_condition(condition, ssl_error_catagory())) << message;
    }
}

TEST(SslError, NamesAlertLevelsAndVersions) {
    EXPECT_EQ(ssl_alert_level_name(2), "fatal");
    EXPECT_EQ(ssl_alert_level_name(0), "unknown (0)");
    EXPECT_EQ(ssl_version_name(3, 3), "TLS 1.2");
    EXPECT_EQ(ssl_version_name(3, 4), "unknown TLS version(3,4)");
    EXPECT_EQ(ssl_version_name(2, 0), "unknown TLS version(2,0)");
}

TEST(MbedtlsError, HasTheLibrarysTextAndTheOneCondition) {
    const auto code = make_mbedtls_error_code(-0x2700);
    EXPECT_THAT(code.message(), testing::HasSubstr("Certificate verification failed"));
    // Condition 0 stands for a failure here, not for success, and the code does not equal a
    // condition of its own value.
    EXPECT_EQ(code, error_condition(0, mbedtls_error_catagory()));
    EXPECT_NE(code, error_condition(-0x2700, mbedtls_error_catagory()));
}

} // namespace
} // namespace com::zentravox::http
