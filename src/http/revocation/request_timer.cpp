#include "http/revocation/request_timer.hpp"

#include <algorithm>
#include <utility>

#include "http/revocation/unix_time.hpp"

namespace com::zentravox3::zv_common {

using namespace std::chrono_literals;
using std::chrono::seconds;
using zentravox::Clock;

Request_Timer::Request_Timer(boost::asio::io_context& io, Handler handler, const Clock& clock)
    : m_clock(clock), m_handler(std::move(handler)), m_timer(io) {}

void Request_Timer::expires_in(seconds duration) {
    const std::lock_guard lock(m_mutex);
    m_expiration = m_clock.now() + std::clamp(duration, 0s, longest_duration);
    arm();
}

void Request_Timer::expires_in_with_ramp_up_check(seconds duration) {
    constexpr int steepest_ramp = 15;
    const std::lock_guard lock(m_mutex);
    m_ramp_up_counter = std::min(m_ramp_up_counter + 1, steepest_ramp);
    expires_in(std::clamp(duration, 0s, longest_duration) * m_ramp_up_counter);
}

void Request_Timer::init_expiration_with_unix_time(std::uint64_t unix_time) {
    expires_in(std::max(from_unix_time(unix_time) - unix_now(m_clock), 1s));
}

void Request_Timer::try_start() {
    std::unique_lock lock(m_mutex);
    if (remaining() > 0s) return arm();
    lock.unlock();
    m_handler({});
}

void Request_Timer::pause() {
    const std::lock_guard lock(m_mutex);
    m_timer.cancel();
}

void Request_Timer::resume() {
    const std::lock_guard lock(m_mutex);
    arm();
}

seconds Request_Timer::get_duration_to_next_download() const {
    const std::lock_guard lock(m_mutex);
    return std::chrono::floor<seconds>(remaining());
}

std::uint64_t Request_Timer::get_expiration_unix_time() const {
    const std::lock_guard lock(m_mutex);
    if (!m_expiration) return 0;
    const auto moment = m_clock.calendar_now() + (*m_expiration - m_clock.now());
    return static_cast<std::uint64_t>(std::chrono::floor<seconds>(moment.time_since_epoch()).count());
}

Clock::duration Request_Timer::remaining() const {
    return m_expiration ? std::max(*m_expiration - m_clock.now(), Clock::duration::zero()) : Clock::duration::zero();
}

void Request_Timer::arm() {
    m_timer.expires_after(remaining());
    m_timer.async_wait(m_handler);
}

} // namespace com::zentravox3::zv_common
