/*
 * Calls the file and syslog sinks directly through doLog and reads back what they wrote to disk or
 * to standard error.
 */
#include <gmock/gmock.h>
#include <syslog.h>

#include <filesystem>
#include <string>

#include "log/log_multi_file.hpp"
#include "log/log_syslog.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

// The bare text and the finished line differ by "line ", so the output shows which of the two a
// sink used.
void write(LogBase& sink, std::uint64_t logID, const std::string& text, LogLevel level = LogLevel_INFO) {
    sink.doLog(text, level, "Channel", logID, {}, "line " + text);
}

TEST(LogMultiFile, KeepsAFileForEachIdAndCriticalRecordsInTheFirst) {
    const test::Temp_Folder folder;
    LogMultiFile sink;
    sink.setOptions({folder / "log", false});
    // The first name stays in force, as the files read below show.
    sink.setOptions({folder / "other", false});
    write(sink, 7, "a");
    // A critical record goes to the file of id 0 instead of its own id's.
    write(sink, 7, "b", LogLevel_CRITICAL);
    // Closing an id that has no file does nothing. Closing 7 lets the next write open its file
    // again, keeping "line a".
    sink.closeLogID(5);
    sink.closeLogID(7);
    write(sink, 7, "c");
    EXPECT_EQ(test::read_file(folder / "log_0.log"), "line b\n");
    EXPECT_EQ(test::read_file(folder / "log_7.log"), "line a\nline c\n");
}

TEST(LogMultiFile, RetriesAFileThatItCannotOpenAndSeparatesOpenings) {
    const test::Temp_Folder folder;
    LogMultiFile sink;
    sink.setLogIdent(folder / "late/log");
    // The folder does not exist yet, so this record is dropped, not kept for later. The next write
    // tries to open the file again.
    write(sink, 1, "lost");
    std::filesystem::create_directory(folder / "late");
    write(sink, 1, "a");
    sink.closeLogID(1);
    write(sink, 1, "b");
    write(sink, 1, "c");
    // The separator is written once for the second opening, so none stands between b and c.
    EXPECT_EQ(test::read_file(folder / "late/log_1.log"),
              "line a\n\n\n" + std::string(130, '=') + "\n\nline b\nline c\n");
    EXPECT_EXIT(sink.setLogIdent("second"), testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(LogSyslog, SendsTheBareMessageAtTheLevelsPriority) {
    LogSyslog sink;
    openlog("test", LOG_PERROR, LOG_USER); // Has the C library copy what passes the mask to the standard error stream.
    // Lets a single priority through, so that just the levels sent as LOG_INFO show up: 4 and 5.
    const int former_mask = setlogmask(LOG_MASK(LOG_INFO));
    testing::internal::CaptureStderr();
    // Runs one past the last level to cover a value without a name. The "%s" has to come out
    // unchanged, which shows that the text is not used as a format.
    for (int level = 0; level <= LogLevel_DEVEL + 1; ++level)
        write(sink, 3, "%s" + std::to_string(level), static_cast<LogLevel>(level));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "test: Channel|3|%s4\ntest: Channel|3|%s5\n");
    setlogmask(former_mask);
}

} // namespace
} // namespace com::zentravox
