#pragma once

#include <chrono>

namespace com::zentravox {

/// The source of time for everything whose behaviour depends on it. Tests pass a clock that they move by hand.
class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    /// The real time.
    static const Clock& steady();

    /// Monotonic time, for intervals and time-outs.
    virtual time_point now() const = 0;

    /// Calendar time, for dates that are stored or sent. It may jump.
    virtual std::chrono::system_clock::time_point calendar_now() const = 0;

protected:
    ~Clock() = default;
};

} // namespace com::zentravox
