#include "strings/utils.hpp"

#include <gmock/gmock.h>

#include <array>
#include <numeric>

#include "strings/obfuscate.hpp"

namespace com::zentravox::strings {
namespace {

using testing::ElementsAre;

TEST(Utils, SplitsAndJoins) {
    EXPECT_THAT(Utils::split_ref("a,,b,", ','), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(Utils::split_ref(",a,,b,", ',', SplitOptions::skip_empty), ElementsAre("a", "b"));
    EXPECT_THAT(Utils::split_ref("", ','), ElementsAre());
    EXPECT_EQ(Utils::join({"", "a", ""}, "--"), "--a--");
    EXPECT_EQ(Utils::join({}, ','), "");
}

TEST(Utils, TrimsTheChosenEnds) {
    EXPECT_EQ(Utils::trim(" .x y. ", TrimOptions::both, ". "), "x y");
    EXPECT_EQ(Utils::trim(" x ", TrimOptions::end, " "), " x");
    EXPECT_EQ(Utils::trim(" x ", TrimOptions::start, " "), "x ");
    EXPECT_EQ(Utils::trim(" x ", TrimOptions::both, ""), " x ");
    EXPECT_EQ(Utils::trim("  ", TrimOptions::end, " "), "");
}

TEST(Obfuscate, TheKeyRepeatsAndTheDistanceCountsAsAByte) {
    constexpr std::size_t distance = 0x105;
    const std::string text = "a text that is longer than its thirty-two byte key";
    std::array<unsigned char, 512> stored{};
    std::iota(stored.begin(), stored.end(), 7);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        stored[distance + i] = static_cast<unsigned char>(text[i] ^ 0x05 ^ stored[i % 32]);
    }
    EXPECT_EQ(obfuscate::v2(&stored[distance], distance), text);
}

} // namespace
} // namespace com::zentravox::strings
