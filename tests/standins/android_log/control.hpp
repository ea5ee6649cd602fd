#pragma once

#include <string>
#include <vector>

namespace com::zentravox::standin {

/// All that has been logged, each line as "E/tag: text" with the first letter of its priority.
std::vector<std::string> android_log();

} // namespace com::zentravox::standin
