#include "common/time/periodic_timer.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "common/threads/thread_helper.hpp"
#include "common/threads/thread_spawn.hpp"
#include "common/time/custom_timing.hpp"
#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr std::chrono::milliseconds pass_interval{10};
constexpr std::string_view log_channel = "Time";

/// Guards the loop and the pointer to it. It is never held during a callback.
constinit std::mutex timer_mutex;

class Timer_Loop : public std::enable_shared_from_this<Timer_Loop> {
public:
    using Lock = std::unique_lock<std::mutex>;

    /// The loop owns itself until it is stopped, so that no static destructor pulls it from under its thread.
    static Timer_Loop* start() {
        const auto loop = std::make_shared<Timer_Loop>();
        loop->m_thread = ThreadSpawn(loop.get(), &Timer_Loop::threadHome);
        loop->m_self = loop;
        return loop.get();
    }

    /// Answers the ownership of the ended loop, or nothing if somebody else is already stopping it.
    std::shared_ptr<Timer_Loop> stop(Lock& lock) {
        if (std::exchange(m_stop, true)) return nullptr;
        m_stop_requested.notify_one();
        lock.unlock();
        m_thread.join();
        lock.lock();
        return std::move(m_self);
    }

    void add(PeriodicTimedTimer* timer) { m_waiting.insert(timer); }

    void remove(PeriodicTimedTimer* timer) {
        if (m_waiting.erase(timer) + m_active.erase(timer) == 1) return;
        Log::assertion_failed("r==1", log_channel,
                              is_own_thread() ? "Tried to erase a timer that was not added (1)"
                                              : "Tried to erase a timer that was not added (2)");
    }

    void wait_for_callback(const PeriodicTimedTimer* timer, Lock& lock) {
        if (is_own_thread()) return;
        const auto keep_alive = shared_from_this();
        m_callback_ended.wait(lock, [&] { return m_ticking != timer; });
    }

private:
    bool is_own_thread() const { return m_thread_id == ThreadHelper::getThreadID(); }

    void threadHome() {
        ThreadHelper::setThreadName("zvx timers");
        Lock lock(timer_mutex);
        m_thread_id = ThreadHelper::getThreadID();
        while (!m_stop_requested.wait_for(lock, pass_interval, [this] { return m_stop; })) {
            m_active.merge(m_waiting);
            tick_all(steady_milliseconds(), lock);
        }
    }

    void tick_all(std::uint64_t now, Lock& lock) {
        for (auto next = m_active.begin(); next != m_active.end();) {
            PeriodicTimedTimer* const timer = m_ticking = *next;
            lock.unlock();
            timer->tick(now);
            lock.lock();
            m_ticking = nullptr;
            m_callback_ended.notify_all();
            // Any timer may have been removed meanwhile, even this one, but its address still marks our place.
            next = m_active.upper_bound(timer);
        }
    }

    std::set<PeriodicTimedTimer*> m_active;
    std::set<PeriodicTimedTimer*> m_waiting;
    PeriodicTimedTimer* m_ticking = nullptr;
    bool m_stop = false;
    std::condition_variable m_callback_ended;
    std::condition_variable m_stop_requested;
    std::thread::id m_thread_id;
    ThreadSpawnHandle m_thread;
    std::shared_ptr<Timer_Loop> m_self;
};

constinit Timer_Loop* m_instance = nullptr;

} // namespace

void TimerThread::registerPeriodicTimedTimer(PeriodicTimedTimer* timer) {
    const std::lock_guard lock(timer_mutex);
    if (timer->m_registered) return;
    if (!m_instance) m_instance = Timer_Loop::start();
    m_instance->add(timer);
    timer->m_registered = true;
    timer->m_paused = false;
}

void TimerThread::unregisterPeriodicTimedTimer(PeriodicTimedTimer* timer) {
    std::unique_lock lock(timer_mutex);
    if (std::exchange(timer->m_registered, false)) {
        timer->m_paused = true;
        if (!m_instance) Log::assertion_failed("m_instance != __null", log_channel);
        m_instance->remove(timer);
    }
    // Even a timer that is not registered may be running: it can have removed itself in its callback.
    if (m_instance) m_instance->wait_for_callback(timer, lock);
}

void TimerThread::terminate() {
    std::unique_lock lock(timer_mutex);
    if (m_instance && m_instance->stop(lock)) m_instance = nullptr;
}

void PeriodicTimedTimer::insertTimerEvent() {
    TimerThread::registerPeriodicTimedTimer(this);
}

void PeriodicTimedTimer::removeTimerEvent() {
    TimerThread::unregisterPeriodicTimedTimer(this);
}

void PeriodicTimedTimer::tick(std::uint64_t now) {
    if (m_paused || (now >= m_last_tick && now - m_last_tick < m_period)) return;
    m_last_tick = now;
    onTimerEvent(now);
}

} // namespace com::zentravox
