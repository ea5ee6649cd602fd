/*
 * Checks the string helpers one group at a time: replacing and splitting, parsing of build numbers
 * and host addresses, SQL quoting and statement cutting, and formatting for people. Most tests are
 * tables of input and expected output, chosen at the borders where a result changes. Where a
 * helper also reports through the log, a capture or a console sink is set up before the call so
 * that the message can be checked.
 */
#include <gmock/gmock.h>

#include <array>
#include <utility>

#include "common/text/string_helper.hpp"
#include "log/sinks.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox {
namespace {

using testing::ElementsAre;

TEST(StringHelper, ReplacementsAreNotSearchedAgain) {
    // Matches are taken at positions 0 and 2 and the last "a" is left over, which gives 3 + 3 + 1
    // characters. Searching the inserted text again would never end, since "aaa" contains "aa".
    EXPECT_EQ(StringHelper::stringReplace("aa", "aaa", "aaaaa"), "aaaaaaa");
    // An empty search text matches nowhere, so the input is returned as it is.
    EXPECT_EQ(StringHelper::stringReplace("", "x", "ab"), "ab");
    EXPECT_EQ(StringHelper::stringReplace(L"b", L"", L"abcb"), L"ac");
}

TEST(StringHelper, SplitsTrimsAndPads) {
    // The third argument names the characters trimmed from each piece. Empty pieces are kept, also
    // the one after the last comma, yet an empty input gives no piece at all.
    EXPECT_THAT(StringHelper::split("a, , b c ,", ',', " "), ElementsAre("a", "", "b c", ""));
    EXPECT_THAT(StringHelper::split("", ','), ElementsAre());
    // Nothing is left after trimming, and the view is then a null one, so its data must not be
    // used as a C string.
    EXPECT_EQ(StringHelper::trim(StringRef(" \t\r\n")).data(), nullptr);
    EXPECT_EQ(StringHelper::padleft("7", '0', 3), "007");
    EXPECT_EQ(StringHelper::padright("long", '.', 3), "long");
}

TEST(StringHelper, FindsTheBuildNumber) {
    // Zero means that no build number was found. One M may follow the digits, but another letter
    // spoils the number, and a value beyond 64 bits gives zero instead of wrapping.
    const std::pair<StringRef, std::uint64_t> cases[] = {
        {"1.0.0 [Build: 123]", 123},
        {"1.0.0 [Build: 123M] [x]", 123},
        {"1.0", 0},
        {"[123]", 0},
        {"[Build: 1x]", 0},
        {"[Build: ]", 0},
        {"[Build: 99999999999999999999]", 0},
    };
    for (const auto& [version, build] : cases) EXPECT_EQ(StringHelper::extractBuildNumber(version), build) << version;
}

TEST(StringHelper, SplitsHostAndPort) {
    const std::pair<StringRef, StringRef> cases[] = {{"example:9987", "example 9987"},
                                                     {"[::1]:65535", "::1 65535"},
                                                     {"[1.2.3.4]:1", "[1.2.3.4] 1"},
                                                     {"h: +80x", "h 80"}};
    for (const auto& [text, expected] : cases) {
        const auto [valid, host, port] = StringHelper::string_to_host_ip_port(text);
        EXPECT_TRUE(valid) << text;
        EXPECT_EQ(concat(host, ' ', port), expected);
    }
    // 65537 would turn into port 1 if it were cut to 16 bits. On failure the host is empty and the
    // port 0, so no half-parsed result gets out.
    for (const StringRef text :
         {"", "h", "h:", "h:x", "h:-1", "h:0", "h:65537", "h:99999999999", "::1", "[::1]", "[a:b]:1"}) {
        const auto [valid, host, port] = StringHelper::string_to_host_ip_port(text);
        EXPECT_TRUE(!valid && host.empty() && port == 0) << text;
    }
}

TEST(Sql, ApostrophesAreDoubledAndUndoubled) {
    EXPECT_EQ(StringHelper::convertstring("it's ''"), "it''s ''''");
    std::array<char, 10> buffer{};
    EXPECT_EQ(StringHelper::unconvertstring("it''s ''''", buffer.data()), "it's ''");
}

std::vector<std::string> statements_of(StringRef script) {
    std::vector<std::string> statements;
    // The position is both input and output: each call moves it behind the statement it returns,
    // and npos marks the end.
    for (std::size_t position = 0; position != StringRef::npos;) {
        statements.push_back(StringHelper::getNextSQLCommand(script, position));
    }
    return statements;
}

TEST(Sql, AScriptIsCutAtSemicolonsOutsideLiterals) {
    // A line break after a semicolon belongs to the next statement, and the last statement may be
    // empty, so a caller has to cope with both.
    EXPECT_THAT(statements_of("A;\nB;"), ElementsAre("A;", "\nB;", ""));
    EXPECT_THAT(statements_of("A;"), ElementsAre("A;"));
    // The doubled apostrophe does not end the literal, so the semicolon after it does not cut. A
    // last statement without a semicolon is returned too.
    EXPECT_THAT(statements_of("x='a'';b';y='c'"), ElementsAre("x='a'';b';", "y='c'"));
}

TEST(SqlDeathTest, AnUnclosedLiteralIsCritical) {
    // EXPECT_EXIT matches its pattern against the standard error of the child process, so the
    // message has to reach the console.
    const LogConsole console;
    EXPECT_EXIT(statements_of("x='a"), testing::ExitedWithCode(1), "Invalid SQL string detected: x='a");
}

TEST(Formatting, Durations) {
    // One millisecond short of a day: the fraction is dropped, not rounded up.
    EXPECT_EQ(StringHelper::getHumanReadableMilliSec(86'399'999, false), "23:59:59");
    EXPECT_EQ(StringHelper::getHumanReadableMilliSec(90'061'001, true), "1d 01:01:01.001");
    // A year counts as 365 days. The value used for the overflow below is 101 such years.
    EXPECT_EQ(StringHelper::getHumanReadableMilliSec(31'536'000'000, false), "1a 0d 00:00:00");
    const test::Log_Capture log;
    EXPECT_EQ(StringHelper::getHumanReadableMilliSec(3'185'136'000'000, false), "overflow");
    EXPECT_TRUE(log.contains("Your system time seems to be unstable"));
}

TEST(Formatting, Sizes) {
    const auto both = [](std::uint64_t value) {
        return std::array{StringHelper::getBigNumAsHumanReadableString(value, false),
                          StringHelper::getBigNumAsHumanReadableString(value, true)};
    };
    EXPECT_THAT(both(999), ElementsAre("999", "999 Bytes"));
    EXPECT_THAT(both(1536), ElementsAre("1.54 k", "1.50 KiB"));
    // Exactly 1000 k does not yet move on to the next unit, so the step needs a value above the
    // limit.
    EXPECT_THAT(both(1'000'000), ElementsAre("1000.00 k", "976.56 KiB"));
    EXPECT_THAT(both(1'048'577), ElementsAre("1.05 M", "1.00 MiB"));
    EXPECT_THAT(both(UINT64_MAX), ElementsAre("18.45 E", "16.00 EiB"));
}

TEST(Formatting, DumpsAndCuts) {
    const std::array<std::uint8_t, 4> bytes{0x0a, 0x0a, 0xff, 0xff};
    EXPECT_EQ(StringHelper::printMemoryInHex(bytes), "0a 0a ff ff ");
    // The bytes are read as signed 16-bit samples: 0x0a0a is 2570 and 0xffff is -1. Both bytes of
    // a sample are equal, so the result does not depend on the byte order.
    EXPECT_EQ(StringHelper::printSoundData(bytes), "2570 -1 ");
    EXPECT_EQ(StringHelper::convertToBinaryRepresentation(10), "1010");
    EXPECT_EQ(StringHelper::getProbabilityAsHumanReadableString(0.1234), "12.34 %");
    // The dots count towards the limit: two characters and three dots make 5. A limit below 3
    // still gives all three dots, and -1 means no limit.
    EXPECT_EQ(StringHelper::printStringUntilMaxLength("abcdef", 5), "ab...");
    EXPECT_EQ(StringHelper::printStringUntilMaxLength("abcdef", 2), "...");
    EXPECT_EQ(StringHelper::printStringUntilMaxLength("abcdef", -1), "abcdef");
}

} // namespace
} // namespace com::zentravox
