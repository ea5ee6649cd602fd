#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {

/// What a Python script prints, without the last line feed. It finds the arguments in `args`.
inline std::string ask_python(const std::string& script, std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), {python(), "-c", "import sys\nargs = sys.argv[1:]\n" + script});
    auto [status, output] = run(arguments);
    EXPECT_EQ(status, 0) << script;
    if (output.ends_with('\n')) output.pop_back();
    return output;
}

} // namespace com::zentravox::test
