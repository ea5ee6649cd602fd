#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "http/core/connection.hpp"

namespace com::zentravox::http {

/// The bookkeeping of a connection: its state, its limits on time and size, and the rules of keep-alive.
class BoostHttpConnectionBase : public HttpConnection {
public:
    void set_idle_timeout_callback(std::function<void(HttpConnection*)> callback) override;
    bool is_done_and_open() const override;
    std::uint32_t use_count() const override;
    /// @throws std::runtime_error if no use has begun.
    void set_done(bool keep_alive, std::uint32_t timeout, std::uint32_t max) override;
    bool is_encrypted() const override { return m_encrypted; }

protected:
    /// The last three are final.
    enum class State { not_connected, connecting, in_use, done_and_open, canceled, timed_out, response_too_large };

    BoostHttpConnectionBase(boost::asio::io_context& io, Options options, ConnectionIdentifier identifier);

    // The caller of these holds m_mutex.

    /// What every operation reports in a final state, and OK in the others.
    RequestResponseError state_to_RequestResponseError() const;
    void start_connecting();
    void start_use();
    void set_canceled();
    /// How many of the wanted bytes may still be read. At the limit of the reply's size the state becomes final.
    std::size_t allow_read(std::size_t wanted);

    const ConnectionIdentifier m_identifier;
    std::atomic<bool> m_encrypted = false;

    mutable std::mutex m_mutex;
    Options m_options;
    State m_state = State::not_connected;
    std::uint64_t m_bytes_read = 0;

private:
    static constexpr std::uint32_t longest_idle_seconds = 5;
    static constexpr std::uint32_t most_uses = 15;

    /// Replaces the running time limit; 0 is none.
    void set_timer(std::uint32_t seconds);
    void on_timer_expired();

    // Guarded by m_mutex too.
    boost::asio::steady_timer m_timer; ///< Limits the request while there is one, and else the idle time.
    std::function<void(HttpConnection*)> m_idle_timeout_callback;
    std::uint32_t m_use_count = 0;
    std::uint32_t m_keep_alive_timeout = longest_idle_seconds;
    std::uint32_t m_max_requests = most_uses;
};

} // namespace com::zentravox::http
