#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace com::zentravox {

/// Something that the process-wide timer thread calls periodically. All timers share that thread, so a slow one
/// delays the others. A subclass calls `removeTimerEvent` first thing in its destructor.
class PeriodicTimedTimer {
public:
    PeriodicTimedTimer(std::uint32_t period_ms, std::string name) : m_period(period_ms), m_name(std::move(name)) {}
    PeriodicTimedTimer(const PeriodicTimedTimer&) = delete;
    PeriodicTimedTimer& operator=(const PeriodicTimedTimer&) = delete;
    virtual ~PeriodicTimedTimer() { removeTimerEvent(); }

    /// Starts the timer, without waiting for any callback. A new timer fires on the thread's next pass.
    void insertTimerEvent();

    /// Stops the timer. On any thread but the timer thread this waits for the timer's callback in progress, so do not
    /// hold a lock that the callback takes.
    void removeTimerEvent();

    /// Fires if the period has passed or time has gone back. A test that leaves the timer unstarted calls it by hand.
    void tick(std::uint64_t now);

    /// @param now  As from `steady_milliseconds`.
    virtual void onTimerEvent(std::uint64_t now) = 0;

private:
    friend class TimerThread;

    std::uint64_t m_last_tick = 0;
    const std::uint32_t m_period;
    std::atomic<bool> m_paused = false;
    bool m_registered = false; ///< Guarded by the timer thread's mutex.
    const std::string m_name;
};

/// A timer to hold as a member. Declare it last, so that it stops before the things that its function uses go away.
class Function_Timer final : public PeriodicTimedTimer {
public:
    Function_Timer(std::uint32_t period_ms, std::string name, std::function<void(std::uint64_t now)> function)
        : PeriodicTimedTimer(period_ms, std::move(name)), m_function(std::move(function)) {}
    ~Function_Timer() override { removeTimerEvent(); }

    void onTimerEvent(std::uint64_t now) override { m_function(now); }

private:
    const std::function<void(std::uint64_t)> m_function;
};

/// The thread behind all timers. It wakes every 10 ms, from the first registration until `terminate`.
class TimerThread {
public:
    static void registerPeriodicTimedTimer(PeriodicTimedTimer* timer);
    static void unregisterPeriodicTimedTimer(PeriodicTimedTimer* timer);

    /// Ends the thread, if there is one; a later registration starts another. Remove all timers first.
    static void terminate();
};

} // namespace com::zentravox
