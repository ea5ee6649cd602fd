#pragma once

#include <atomic>

#include "base/clock.hpp"

namespace com::zentravox {

/// Keeps a line that peers can provoke from flooding the log. Any thread may ask.
class Log_Throttle {
public:
    constexpr explicit Log_Throttle(Clock::duration pause) : m_pause(pause) {}

    /// True the first time, and then when more than the pause has passed since it last was.
    bool allow(const Clock& clock) {
        const Clock::time_point now = clock.now();
        Clock::time_point quiet_until = m_quiet_until;
        return now > quiet_until && m_quiet_until.compare_exchange_strong(quiet_until, now + m_pause);
    }

private:
    const Clock::duration m_pause;
    std::atomic<Clock::time_point> m_quiet_until = Clock::time_point::min();
};

} // namespace com::zentravox
