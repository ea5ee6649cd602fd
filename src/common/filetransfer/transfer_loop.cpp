/*
 * Runs a repeating tick that renews bandwidth, calls the owner and then retries the steps that had
 * to wait. Each tick holds the mutex throughout. `start` sets the callback before the first tick,
 * and `stop` clears it.
 */
#include "common/filetransfer/transfer_loop.hpp"

#include <chrono>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace com::zentravox::commonlib {
namespace {

constexpr std::chrono::milliseconds tick_period{1000 / bandwidth::ticks_per_second};

} // namespace

struct Transfer_Loop::Timer : boost::asio::steady_timer {
    explicit Timer(boost::asio::io_context& io) : boost::asio::steady_timer(io) {}
};

Transfer_Loop::Transfer_Loop(const Clock& time) : clock(time), m_timer(std::make_unique<Timer>(thread.context())) {}

Transfer_Loop::~Transfer_Loop() {
    stop();
}

void Transfer_Loop::start(Tick on_tick) {
    m_on_tick = std::move(on_tick);
    file_service.start();
    thread.start();
    on_timer_expired();
}

void Transfer_Loop::stop() {
    file_service.stop();
    {
        const std::lock_guard lock(mutex);
        // Cancelling cannot call back a tick that is already due, but without a callback it
        // returns and sets no new timer.
        m_on_tick = nullptr;
        m_timer->cancel();
    }
    thread.stop();
}

void Transfer_Loop::on_timer_expired() {
    const std::lock_guard lock(mutex);
    if (!m_on_tick) return;
    m_timer->expires_after(tick_period);
    m_timer->async_wait([this](const boost::system::error_code&) { on_timer_expired(); });

    bandwidth_limit_root.time_tick(starve_queue.size());
    m_on_tick(clock.now());
    // The queue is emptied first, so a step that queues itself again waits for the next tick.
    for (const auto& retry : std::exchange(starve_queue, {})) retry();
}

} // namespace com::zentravox::commonlib
