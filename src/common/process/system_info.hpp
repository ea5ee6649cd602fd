#pragma once

#include <string>

namespace com::zentravox {

class SystemInfo {
public:
    /// The line about the operating system and our word size that is logged at start-up. It omits the host's name.
    static std::string getSystemInfo();

    static bool IsWow64() { return false; }
};

} // namespace com::zentravox
