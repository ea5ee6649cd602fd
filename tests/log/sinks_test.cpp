/*
 * Checks sinks that write to a file, to the console and to a callback. Some tests hand a finished
 * line straight to one sink, while others log through Log and reach the sinks that exist at that
 * moment. A sink takes part from its construction to its destruction, so the scope of these
 * objects decides what is heard.
 */
#include "log/sinks.hpp"

#include <gmock/gmock.h>

#include <optional>
#include <thread>
#include <vector>

#include "strings/utils.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace com::zentravox {
namespace {

using testing::ElementsAre;
using testing::EndsWith;

void write_line(LogBase& sink, const std::string& line) {
    sink.doLog({}, LogLevel_INFO, {}, 0, {}, line);
}

TEST(LogFile, MarksANewFileAndSeparatesRuns) {
    const test::Temp_Folder folder;
    const auto after_run = [&](bool append, const std::string& line) {
        LogFile file;
        // No file has been named yet, so this line is lost and appears in none of the results.
        write_line(file, "too early");
        file.setOptions({folder / "log", append});
        // An empty name leaves the open file in use.
        file.setOptions({"", append});
        write_line(file, line);
        // The file is read while the sink still exists, so a line must reach the disk without
        // waiting for the sink's end.
        return test::read_file(folder / "log");
    };
    EXPECT_EQ(after_run(true, "one"), "\xEF\xBB\xBFone\n");
    // The three bytes in front are the UTF-8 byte order mark. It belongs at the start of a file,
    // so a run that appends writes a separator instead, and one that does not append starts over
    // with a new mark.
    EXPECT_EQ(after_run(true, "two"), "\xEF\xBB\xBFone\n\n\n" + std::string(130, '=') + "\n\ntwo\n");
    EXPECT_EQ(after_run(false, "three"), "\xEF\xBB\xBFthree\n");
}

TEST(LogFile, WarnsOfAFileThatItCannotOpenAndLeavesTheOldOne) {
    const test::Temp_Folder folder;
    const test::Log_Capture log;
    LogFile file;
    Log::setLogIdent(folder / "old");
    Log::setLogIdent(folder / "missing/new");
    EXPECT_TRUE(log.contains("Failed to open file for logging, file logging disabled"));
    // The old file holds nothing but its mark: the warning went to the capture and not to the file
    // that was given up.
    EXPECT_EQ(test::read_file(folder / "old"), "\xEF\xBB\xBF");
}

TEST(LogFile, LinesOfSeveralThreadsStayWhole) {
    const test::Temp_Folder folder;
    LogFile file;
    file.setLogIdent(folder / "log");
    const auto log_many = [](char letter) {
        for (int i = 0; i < 100; ++i) Log::logging(std::string(5000, letter), LogLevel_INFO);
    };
    { const std::jthread first(log_many, 'a'), second(log_many, 'b'); }
    // Both threads were joined at the end of the block above, so their 2 × 100 lines have been
    // logged by now.
    const std::string text = test::read_file(folder / "log");
    const auto lines = strings::Utils::split_ref(text, '\n', strings::SplitOptions::skip_empty);
    EXPECT_EQ(lines.size(), 200u);
    for (const StringRef line : lines) {
        // A line must consist of its own last letter throughout, so a piece of the other thread's
        // text would be noticed.
        ASSERT_EQ(line.substr(line.rfind('|') + 1), std::string(5000, line.back()));
    }
}

TEST(LogConsole, ReplacesALineThatItCannotConvert) {
    const LogConsole console;
    testing::internal::CaptureStdout();
    Log::logging("fine", LogLevel_ERROR);
    // The byte FF occurs nowhere in valid UTF-8. The whole line is replaced, with its time and
    // level, not just the bad byte.
    Log::logging("\xFF", LogLevel_ERROR);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), EndsWith("|fine\ninvalid utf8 string send to logging\n"));
}

// The callbacks get no context argument, so they note here what they hear.
std::vector<std::string> heard;

// The number makes a separate function for each sink, which tells their notes apart.
template <int sink>
void hear(const char* message, int level, const char* channel, std::uint64_t id, const char* time, const char* line) {
    EXPECT_THAT(line, testing::AllOf(testing::StartsWith(time), EndsWith(message)));
    heard.push_back(concat(sink, ' ', message, ' ', level, ' ', channel, ' ', id));
}

TEST(LogUser, SinksHearInOrderForAsLongAsTheyExist) {
    heard.clear();
    const LogUser first(hear<1>);
    // Held in an optional so that it can be destroyed between the two records, while its
    // neighbours stay.
    std::optional<LogUser> second(hear<2>);
    const LogUser third(hear<3>);
    Log::logging("a", LogLevel_INFO, "C", 9);
    second.reset();
    Log::logging("b", LogLevel_ERROR, "C");
    EXPECT_THAT(heard, ElementsAre("1 a 4 C 9", "2 a 4 C 9", "3 a 4 C 9", "1 b 1 C 0", "3 b 1 C 0"));
}

} // namespace
} // namespace com::zentravox
