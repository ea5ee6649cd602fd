#include "strings/platform.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <thread>

namespace com::zentravox::strings {
namespace {

/// A thread keeps the converters that it opened first, so each locale needs a new one.
void in_locale(const char* name, void (*check)()) {
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_TRUE(std::setlocale(LC_CTYPE, name));
    std::thread(check).join();
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Platform, ConvertsBothWaysAndRecoversFromAFailure) {
    in_locale("C.UTF-8", [] {
        std::error_code error;
        EXPECT_EQ(Platform::utf8_to_local_encoding_oschar("é\xC3", error), nullptr);
        EXPECT_TRUE(error);
        EXPECT_STREQ(Platform::utf8_to_local_encoding_oschar("é€", error).get(), "é€");
        EXPECT_EQ(Platform::local_encoding_to_utf8("é€", error), "é€");
        EXPECT_FALSE(error);
    });
}

TEST(Platform, FailsOnWhatTheLocaleCannotWrite) {
    in_locale("C", [] {
        std::error_code error;
        EXPECT_EQ(Platform::utf8_to_local_encoding("é", error), "");
        EXPECT_EQ(error, std::errc::illegal_byte_sequence);
    });
}

} // namespace
} // namespace com::zentravox::strings
