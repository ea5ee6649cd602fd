#pragma once

#include <thread>

#include "strings/string_ref.hpp"

namespace com::zentravox {

/// Operations on the calling thread.
class ThreadHelper {
public:
    static void milli_sleep(unsigned milliseconds);
    static std::thread::id getThreadID() { return std::this_thread::get_id(); }

    /// The name that debuggers and profilers show, cut to 15 bytes. Our threads begin with this; never name a host's.
    static void setThreadName(StringRef name);
    /// Whether this thread has named itself, and so is one that the library's shutdown waits for.
    static bool is_library_thread();

    /// Asks for real-time scheduling at the highest priority. False when the process may not have it.
    static bool setThreadPriorityCritical();
    /// POSIX has nothing between normal and real-time, so this changes nothing.
    static bool setThreadPriorityAboveNormal() { return true; }
};

} // namespace com::zentravox
