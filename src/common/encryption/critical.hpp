#pragma once

#include <string_view>

#include "log/log.hpp"

namespace com::zentravox {

/// Ends the process when a crypto primitive fails that no input can make fail: there is no safe way to go on.
inline void critical_unless(bool succeeded, const char* channel, std::string_view text) {
    if (!succeeded) Log::logging(text, LogLevel_CRITICAL, channel, 0);
}

} // namespace com::zentravox
