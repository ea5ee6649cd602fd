/*
 * Tracks a connection through connecting, use and idling, and ends it when a limit is passed. One
 * timer serves both the request and the idle time, so each change of phase sets it anew. Canceled,
 * timed out and too large are final: the first of them to be set stays and decides what later
 * operations report. The mutex guards all this, but is released before cancel() or the idle
 * callback is called.
 */
#include "http/transport/connection_base.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

namespace com::zentravox::http {

using enum RequestResponseError;

BoostHttpConnectionBase::BoostHttpConnectionBase(boost::asio::io_context& io, Options options,
                                                 ConnectionIdentifier identifier)
    : m_identifier(std::move(identifier)), m_options(std::move(options)), m_timer(io) {}

void BoostHttpConnectionBase::set_idle_timeout_callback(std::function<void(HttpConnection*)> callback) {
    const std::lock_guard lock(m_mutex);
    m_idle_timeout_callback = std::move(callback);
}

bool BoostHttpConnectionBase::is_done_and_open() const {
    const std::lock_guard lock(m_mutex);
    return m_state == State::done_and_open;
}

std::uint32_t BoostHttpConnectionBase::use_count() const {
    const std::lock_guard lock(m_mutex);
    return m_use_count;
}

void BoostHttpConnectionBase::set_done(bool keep_alive, std::uint32_t timeout, std::uint32_t max) {
    const std::lock_guard lock(m_mutex);
    // A request that was cancelled or ran into a limit stays in its final state and is not offered
    // for reuse.
    if (state_to_RequestResponseError() != OK) return;
    if (m_state != State::in_use) throw std::runtime_error("state error in BoostHttpConnectionBase");

    // The peer can shorten the idle time but not extend it past 5 seconds: 3 gives 3, and 30 gives
    // 5. A 0 leaves the earlier value, which lasts from request to request.
    if (keep_alive && timeout != 0) m_keep_alive_timeout = std::min(timeout, longest_idle_seconds);
    if (keep_alive && max != 0) m_max_requests = std::min(max, most_uses);
    const bool kept = keep_alive && m_use_count < m_max_requests;
    m_state = kept ? State::done_and_open : State::not_connected;
    set_timer(kept ? m_keep_alive_timeout : 0);
}

RequestResponseError BoostHttpConnectionBase::state_to_RequestResponseError() const {
    switch (m_state) {
        case State::canceled: return CANCELED;
        case State::timed_out: return TIMEOUT;
        case State::response_too_large: return RESPONSE_TOO_LARGE;
        default: return OK;
    }
}

void BoostHttpConnectionBase::start_connecting() {
    set_timer(m_options.max_request_time_seconds);
    ++m_use_count;
    m_state = State::connecting;
}

void BoostHttpConnectionBase::start_use() {
    // The first request's time has been running since connecting began.
    if (m_state != State::connecting) set_timer(m_options.max_request_time_seconds);
    ++m_use_count;
    m_state = State::in_use;
    m_bytes_read = 0;
}

void BoostHttpConnectionBase::set_canceled() {
    set_timer(0);
    // on_timer_expired sets timed_out before it calls cancel(), and this check keeps that reason
    // from being overwritten.
    if (state_to_RequestResponseError() == OK) m_state = State::canceled;
}

std::size_t BoostHttpConnectionBase::allow_read(std::size_t wanted) {
    if (m_options.max_reply_size == 0 || state_to_RequestResponseError() != OK) return wanted;
    // With a limit of 1000 and 900 bytes read, a wish for 500 is cut to 100. Once all 1000 are
    // read, the next call ends the connection.
    if (m_bytes_read >= m_options.max_reply_size) {
        m_state = State::response_too_large;
        return 0;
    }
    return std::min<std::uint64_t>(wanted, m_options.max_reply_size - m_bytes_read);
}

void BoostHttpConnectionBase::set_timer(std::uint32_t seconds) {
    if (seconds == 0) {
        // Moving the expiry cancels a pending wait. It also makes on_timer_expired ignore a wait
        // that was already due, which a plain cancel would not.
        m_timer.expires_at(std::chrono::steady_clock::time_point::max());
        return;
    }
    m_timer.expires_after(std::chrono::seconds(seconds));
    // The weak pointer lets the connection go while its timer is running.
    m_timer.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
        if (error) return;
        if (const auto self = weak.lock()) static_cast<BoostHttpConnectionBase&>(*self).on_timer_expired();
    });
}

void BoostHttpConnectionBase::on_timer_expired() {
    std::unique_lock lock(m_mutex);
    // A wait that was already due cannot be cancelled, so this one may belong to a limit that has been replaced.
    if (m_timer.expiry() > std::chrono::steady_clock::now()) return;

    if (m_state == State::connecting || m_state == State::in_use) {
        m_state = State::timed_out;
        lock.unlock();
        cancel();
    } else if (m_state == State::done_and_open && m_idle_timeout_callback) {
        // Copied, because the member may be replaced as soon as the lock is released.
        const auto callback = m_idle_timeout_callback;
        lock.unlock();
        callback(this);
    }
}

} // namespace com::zentravox::http
