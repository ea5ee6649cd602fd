/*
 * Checks how records are laid out, filtered and dated, and how a critical record or a failed check
 * ends the process. The ordinary tests read records back from a capture that listens while it
 * exists. The death tests run their statement in a child process and match its exit code and
 * standard error, so the sinks, handlers and verbosity set there do not reach the other tests.
 */
#include "log/log.hpp"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "base/scope_exit.hpp"
#include "log/sinks.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

using namespace std::chrono_literals;
using testing::ExitedWithCode;

// The length of "2024-01-31 12:00:00.000000": 10 for the date, 1 for the space, 8 for the time and
// 7 for the fraction with its point.
constexpr std::size_t time_length = 26;
constexpr std::chrono::sys_seconds noon = std::chrono::sys_days(2024y / 1 / 31) + 12h;

TEST(Log, ColumnsArePaddedButNeverCut) {
    const test::Log_Capture log;
    Log::logging("first\nsecond\n", LogLevel_INFO, "Channel", 1);
    Log::logging("x", LogLevel_DEVEL);
    Log_Channel{"AChannelOfTwentyChar"}.with_id(12345).warning("lost ", std::uint8_t{7}, '%');

    const auto records = log.records();
    ASSERT_EQ(records.size(), 3u);
    // Continued lines start below the message: 26 characters of time, then 29 for the columns of
    // 8, 14 and 3 characters with their four bars.
    const std::string indent(55, ' ');
    EXPECT_EQ(records[0].line.substr(time_length),
              "|INFO    |Channel       |1  |first\n" + indent + "second\n" + indent);
    EXPECT_EQ(records[0].message, "first\nsecond\n");
    EXPECT_EQ(records[1].line.substr(time_length), "|DEVELOP |              |   |x");
    // A name of 20 characters and an id of 5 digits overrun their columns and push the rest to the
    // right. The std::uint8_t is written as a number, not as the character with that code.
    EXPECT_EQ(records[2].line.substr(time_length), "|WARNING |AChannelOfTwentyChar|12345|lost 7%");
}

TEST(Log, VerbosityDropsHigherLevels) {
    const test::Log_Capture log;
    // The verbosity is shared by the whole process, so it is put back for the tests that follow.
    const Scope_Exit restore([] { LogBase::setLogVerbosity(LogLevel_DEVEL); });
    LogBase::setLogVerbosity(LogLevel_WARNING);
    Log::logging("dropped", LogLevel_DEBUG);
    Log::logging("kept", LogLevel_WARNING);
    EXPECT_FALSE(log.contains("dropped"));
    EXPECT_TRUE(log.contains("kept"));
}

TEST(Log, OnlyTheReadableTimeKeepsAZeroFraction) {
    using enum LogTimeFormat;
    const auto utc = LogClockSource::utc;
    EXPECT_EQ(Log::getFormattedTime(utc, readable, noon), "2024-01-31 12:00:00.000000");
    EXPECT_EQ(Log::getFormattedTime(utc, iso_extended, noon), "2024-01-31T12:00:00");
    EXPECT_EQ(Log::getFormattedTime(utc, iso_basic, noon), "20240131T120000");
    EXPECT_EQ(Log::getFormattedTime(utc, iso_basic, noon + 42us), "20240131T120000.000042");
    // An unknown format falls back to the extended one. The nanoseconds are cut to microseconds;
    // rounding would carry into the next second.
    EXPECT_EQ(Log::getFormattedTime(utc, LogTimeFormat{9}, noon + 999999999ns), "2024-01-31T12:00:00.999999");
}

TEST(Log, LocalTimeFollowsTheZone) {
    // The sign in a POSIX zone is reversed: EAST-2 lies two hours east of UTC, so noon becomes
    // 14:00.
    setenv("TZ", "EAST-2", 1);
    tzset();
    EXPECT_EQ(Log::getFormattedTime(LogClockSource::local, LogTimeFormat::iso_basic, noon), "20240131T140000");
    EXPECT_EQ(Log::getFormattedTime(LogClockSource::utc, LogTimeFormat::iso_basic, noon), "20240131T120000");
}

TEST(LogDeathTest, ACriticalRecordIsWrittenThenHandledThenEndsTheProcess) {
    const test::Temp_Folder folder;
    const auto child = [&] {
        LogConsole console;
        LogFile file;
        file.setLogIdent(folder / "log");
        LogBase::setHandleCriticalMessage(
            [](const std::string& message, const std::string&, std::uint64_t, const std::string&, const std::string&) {
                std::fprintf(stderr, "handled %s", message.c_str());
            });
        // This text must not show up. It would follow "handled the end", and the pattern for the
        // end of the output would then fail.
        std::atexit([] { std::fputs(" and ran exit handlers", stderr); });
        Log::logging("the end", LogLevel_CRITICAL, "Test", 7);
    };
    EXPECT_EXIT(child(), ExitedWithCode(1), testing::EndsWith("|CRITICAL|Test          |7  |the end\nhandled the end"));
    // The parent made the folder, so the file outlives the child and shows that the record had
    // reached it before the process ended.
    EXPECT_THAT(test::read_file(folder / "log"), testing::EndsWith("|the end\n"));
}

TEST(LogDeathTest, ACriticalRecordEndsTheProcessEvenWhenItIsFiltered) {
    const LogConsole console;
    // A verbosity of -1 lies below every level, so nothing is printed, yet the process still ends
    // with code 1.
    EXPECT_EXIT((LogBase::setLogVerbosity(-1), Log::logging("unseen", LogLevel_CRITICAL)), ExitedWithCode(1), "^$");
}

TEST(LogDeathTest, AFailedCheckNamesItself) {
    const LogConsole console;
    EXPECT_EXIT(ZVX_ASSERT(1 > 2, "Test", "why"), ExitedWithCode(1),
                "Assertion \"1 > 2\" failed at .*log_test.cpp:[0-9]+; why");
    // GCC and Clang expand NULL to __null, which is how it appears in the text of the check.
    EXPECT_EXIT(LogUser{nullptr}, ExitedWithCode(1), "LogUser.*m_loggingCallback != __null");
}

} // namespace
} // namespace com::zentravox
