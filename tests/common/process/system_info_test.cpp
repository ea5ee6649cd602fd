/*
 * Compares the description of the system with what uname and getconf print as child processes, so
 * the expected text fits whatever machine the test runs on.
 */
#include "common/process/system_info.hpp"

#include <gtest/gtest.h>

#include "support/process.hpp"

namespace com::zentravox {
namespace {

std::string first_line_of(std::vector<std::string> command) {
    return test::Process(std::move(command)).read_line().value();
}

TEST(SystemInfo, AgreesWithTheSystemsOwnTools) {
    EXPECT_EQ(SystemInfo::getSystemInfo(), "SystemInformation: " + first_line_of({"uname", "-srvm"}) +
                                               " Binary: " + first_line_of({"getconf", "LONG_BIT"}) + "bit");
}

} // namespace
} // namespace com::zentravox
