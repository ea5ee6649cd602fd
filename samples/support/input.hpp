#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Questions to the user. Each answer takes the rest of its line with it.

namespace sample {

void discard_line();

/// Gives nothing, and says so, unless the answer is a number up to `largest`.
std::optional<uint64_t> read_number(const std::string& prompt, uint64_t largest = UINT64_MAX);

std::string read_name();

} // namespace sample
