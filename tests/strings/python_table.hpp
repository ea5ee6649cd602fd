#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/utils.hpp"
#include "support/paths.hpp"
#include "support/process.hpp"

namespace com::zentravox::test {

/// What a Python script prints, as rows of blank-separated cells.
inline std::vector<std::vector<std::string>> python_table(const std::string& script) {
    using strings::Utils;
    const auto [status, output] = run({python(), "-c", script});
    EXPECT_EQ(status, 0);
    std::vector<std::vector<std::string>> rows;
    for (const StringRef line : Utils::split_ref(output, '\n', strings::SplitOptions::skip_empty)) {
        rows.push_back(Utils::convert(Utils::split_ref(line, ' ')));
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}

} // namespace com::zentravox::test
