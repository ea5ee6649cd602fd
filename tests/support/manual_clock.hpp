/*
 * Serves a steady and a calendar time that share one elapsed amount, so both move by the same
 * step.
 */
#pragma once

#include <atomic>
#include <chrono>

#include "base/clock.hpp"

namespace com::zentravox::test {

/// A clock that stands still until the test moves it.
class Manual_Clock final : public Clock {
public:
    time_point now() const override { return m_start + m_elapsed.load(); }
    std::chrono::system_clock::time_point calendar_now() const override { return m_calendar_start + m_elapsed.load(); }

    // One thread at a time may advance, since load and store are separate steps; others may read
    // meanwhile.
    void advance(duration step) { m_elapsed = m_elapsed.load() + step; }

private:
    const time_point m_start{std::chrono::hours(1000)};
    const std::chrono::system_clock::time_point m_calendar_start = std::chrono::system_clock::now();
    std::atomic<duration> m_elapsed{};
};

} // namespace com::zentravox::test
