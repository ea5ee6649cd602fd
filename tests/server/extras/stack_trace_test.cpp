/*
 * Checks how a raw backtrace line becomes a readable frame, and that the frames of a trace are
 * logged even at a low verbosity.
 */
#include "server/extras/stack_trace.hpp"

#include <gmock/gmock.h>

#include "support/log_capture.hpp"

namespace com::zentravox {
namespace {

TEST(Stack_Trace, AFrameIsDescribedByWhateverPartsItsLineHas) {
    // The frame number and the address stand side by side, so #20x40 is frame 2 at 0x40. A name
    // that does not demangle gets (...) in place of its parameters.
    for (const auto& [line, description] :
         std::map<std::string, std::string>{{"./a(_ZN1a1bEi+0x1f) [0x40]", "  #20x40 in a::b(int) from ./a"},
                                            {"./a(main+0x1f) [0x40]", "  #20x40 in main(...) from ./a"},
                                            {"./a(+0x1f)", "  #2<unknown> in (...) from ./a"},
                                            {"./a [0x40]", "  #20x40 in <unknown> from ./a "},
                                            {"", "  #2<unknown> in <unknown> from <unknown>"}}) {
        EXPECT_EQ(describe_stack_frame(2, line), description);
    }
}

TEST(Stack_Trace, FramesReachTheSinksWhateverTheVerbosity) {
    const test::Log_Capture log;
    LogBase::setLogVerbosity(LogLevel_ERROR);
    Log::logTrace();
    LogBase::setLogVerbosity(LogLevel_DEVEL);
    EXPECT_THAT(log.records().size(), testing::AllOf(testing::Ge(3u), testing::Le(15u)));
    EXPECT_THAT(log.records().at(0).line, testing::StartsWith("  #00x"));

    // This has to be asked before the second trace, which logs the heading into the same capture
    // now that the verbosity is higher.
    EXPECT_FALSE(log.contains("Printing Trace:"));
    Log::logTrace();
    EXPECT_TRUE(log.contains("Printing Trace:"));
}

} // namespace
} // namespace com::zentravox
