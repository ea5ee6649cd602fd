#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "base/clock.hpp"

namespace com::zentravox {

/// The monotonic time in which stopwatches, timers and the transport count.
inline std::uint64_t steady_milliseconds(const Clock& clock = Clock::steady()) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch());
    return static_cast<std::uint64_t>(elapsed.count());
}

class DateTimeHelper {
public:
    /// The calendar time in seconds since 1970.
    static std::uint64_t getTimestamp(const Clock& clock = Clock::steady()) {
        return static_cast<std::uint64_t>(std::chrono::system_clock::to_time_t(clock.calendar_now()));
    }
};

/// A stopwatch in milliseconds. One that has not been started counts from the clock's origin.
class CustomTiming {
public:
    explicit CustomTiming(bool start_now = false, const Clock& clock = Clock::steady())
        : m_clock(&clock), m_start(start_now ? now() : 0) {}

    void start() { m_start = now(); }
    /// Moves the start to a time of `steady_milliseconds`, but only forwards.
    void set_if_newer(std::uint64_t time) { m_start = std::max(m_start, time); }

    std::uint64_t getElapsedTime() const { return now() - m_start; }

    /// Also true when the start lies in the future.
    bool timeElapsed(std::uint64_t milliseconds) const {
        const std::uint64_t time = now();
        return time < m_start || time - m_start >= milliseconds;
    }

    bool timeElapsedIfSoRestart(std::uint64_t milliseconds) {
        if (!timeElapsed(milliseconds)) return false;
        start();
        return true;
    }

private:
    std::uint64_t now() const { return steady_milliseconds(*m_clock); }

    const Clock* m_clock;
    std::uint64_t m_start;
};

} // namespace com::zentravox
