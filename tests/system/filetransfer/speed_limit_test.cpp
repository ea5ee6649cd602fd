#include <chrono>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

#include "support/file_content.hpp"
#include "support/wait.hpp"
#include "system/rig/file_serving_system.hpp"

namespace com::zentravox::test {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr std::uint64_t limit = 100'000;
constexpr std::uint64_t unlimited = UINT64_MAX;
/// Many times what the limit lets through in the time that a test waits.
constexpr std::size_t file_size = 4'000'000;

/// Where a limit was set, and which way the file goes.
struct Limit_Case {
    const char* name;
    File_Serving_System::Limits server;
    /// Sets a limit of the client library, if any, right before the transfer begins.
    std::function<void()> set_client_limit;
    bool upload;
};

std::ostream& operator<<(std::ostream& out, const Limit_Case& limit_case) {
    return out << limit_case.name;
}

/// A saved second's worth and one tick, and the refill since; doubled, so that only a limit that does not bind fails.
std::uint64_t most_allowed(Steady::duration elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return 2 * (limit + limit / 16 + static_cast<std::uint64_t>(seconds * static_cast<double>(limit)));
}

class Speed_Limits : public testing::TestWithParam<Limit_Case> {
protected:
    File_Serving_System system{{}, GetParam().server};
};

const Limit_Case limit_cases[] = {
    {"ClientLibraryUpload", {unlimited, unlimited}, [] { must(zvxclient_setInstanceSpeedLimitUp(limit)); }, true},
    {"ClientLibraryDownload", {unlimited, unlimited}, [] { must(zvxclient_setInstanceSpeedLimitDown(limit)); }, false},
    {"ServerLibraryReceive", {limit, unlimited}, [] {}, true},
    {"ServerLibrarySend", {unlimited, limit}, [] {}, false},
};

INSTANTIATE_TEST_SUITE_P(Levels, Speed_Limits, testing::ValuesIn(limit_cases), testing::PrintToStringParamName());

TEST_P(Speed_Limits, BindAFileFromItsFirstTick) {
    const Limit_Case& limit_case = GetParam();
    const fs::path source = limit_case.upload ? system.local / "file" : system.remote / "file";
    const fs::path target = limit_case.upload ? system.remote / "file" : system.local / "file";
    write_file(source, file_content(file_size));

    const Steady::time_point start = Steady::now();
    limit_case.set_client_limit();
    limit_case.upload ? system.upload("file") : system.download("/file");

    // Past the saved second, so that the refill is measured too.
    std::uint64_t arrived = 0;
    ASSERT_TRUE(eventually([&] {
        std::error_code error;
        arrived = fs::file_size(target, error);
        const Steady::duration elapsed = Steady::now() - start;
        if (!error && arrived > most_allowed(elapsed)) {
            ADD_FAILURE() << arrived << " bytes after " << std::chrono::duration<double>(elapsed).count() << " s";
            return true;
        }
        return !error && arrived > 3 * limit / 2;
    }));
    EXPECT_LT(arrived, file_size);
}

} // namespace
} // namespace com::zentravox::test
