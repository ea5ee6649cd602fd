#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "log/log.hpp"

namespace com::zentravox::audio {

/// Keeps a fault that repeats on every block from flooding the log. Time is counted in the owner's processing loops.
class Throttled_Logging {
public:
    explicit Throttled_Logging(std::uint64_t period = 1000) : m_period(period) {}

    /// Writes the message, unless one was written for this key within the period. A critical one is always written.
    /// @param key  Names the call site.
    void log(std::string_view key, std::string_view message, LogLevel level);

    void inc_loop() { ++m_loop; }

    /// Forgets what was written.
    void flush() { m_written_at.clear(); }

private:
    std::uint64_t m_period;
    std::uint64_t m_loop = 0;
    std::map<std::string, std::uint64_t, std::less<>> m_written_at;
};

} // namespace com::zentravox::audio
