#pragma once

#include <string>
#include <string_view>

namespace com::zentravox {

/// The line that `Log::logTrace` writes for a frame, from the platform's `module(symbol+0x1f) [0x7f00]`.
std::string describe_stack_frame(int index, std::string_view symbol_line);

} // namespace com::zentravox
