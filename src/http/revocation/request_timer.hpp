#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "base/clock.hpp"

namespace com::zentravox3::zv_common {

/// The one-shot timer of a periodic download. It remembers when it is due, across a pause. Any thread may use it.
class Request_Timer {
public:
    /// Runs on the I/O context when the timer fires, and with an error for every wait that is cancelled.
    using Handler = std::function<void(const boost::system::error_code&)>;

    Request_Timer(boost::asio::io_context& io, Handler handler,
                  const zentravox::Clock& clock = zentravox::Clock::steady());

    void expires_in(std::chrono::seconds duration);
    /// Waits once the duration on the first call, twice on the second, and so on up to 15 times.
    void expires_in_with_ramp_up_check(std::chrono::seconds duration);
    /// A moment that has passed means a second from now.
    void init_expiration_with_unix_time(std::uint64_t unix_time);

    /// Arms the timer if it is due in the future, and else calls the handler before it returns.
    void try_start();
    void pause();
    /// Fires as soon as possible if the timer is overdue or was never armed.
    void resume();

    std::chrono::seconds get_duration_to_next_download() const;
    /// 0 if the timer was never armed.
    std::uint64_t get_expiration_unix_time() const;

private:
    // The caller of these holds m_mutex.
    zentravox::Clock::duration remaining() const;
    void arm();

    const zentravox::Clock& m_clock;
    const Handler m_handler;

    mutable std::recursive_mutex m_mutex;
    boost::asio::steady_timer m_timer;
    std::optional<zentravox::Clock::time_point> m_expiration;
    int m_ramp_up_counter = 0;
};

} // namespace com::zentravox3::zv_common
