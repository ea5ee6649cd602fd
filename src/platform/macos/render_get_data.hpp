#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/macos/frame_ring.hpp"
#include "platform/macos/reports.hpp"

namespace com::zentravox::audio {

/// Stays three periods ahead of a playback device on a thread of its own, so that Core Audio's I/O thread never waits
/// for the mixer. It fetches nothing before the device's first request.
class RenderGetData {
public:
    /// Puts sound into a silent block. It must not go on waiting once a stop is requested.
    using Fetch = std::function<void(std::span<std::int16_t> block, const std::stop_token& stop)>;

    /// @throws std::system_error if the thread does not start.
    RenderGetData(const Host& host, std::size_t channels, Fetch fetch);

    /// For the I/O thread. What the ring lacks is played as silence, ahead of what it has.
    void getData(std::span<std::int16_t> output);

    /// Returns when the thread has ended. `getData` may still be called.
    void stop() { m_thread = {}; }

private:
    static constexpr std::size_t capacity = 4096;
    static constexpr std::size_t longest_lead = capacity / 2;
    static constexpr std::size_t periods_of_lead = 3;
    static constexpr int underruns_between_reports = 30000;
    /// A start takes a few cycles, which deserve no report.
    static constexpr int underruns_before_first_report = 5;

    void fill_thread(const std::stop_token& stop);
    /// Under the lock: the frames to fetch next.
    std::size_t wanted_frames() const;
    void count_underrun();

    const Host& m_host;
    const Fetch m_fetch;
    int m_unreported_underruns_left = underruns_before_first_report; ///< The I/O thread's own.

    std::mutex m_mutex;
    std::condition_variable_any m_requested;
    Frame_Ring m_ring;
    std::uint64_t m_read_position = 0;
    std::size_t m_fill = 0;
    std::size_t m_period = 0; ///< The frames of the latest request.

    std::jthread m_thread;
};

} // namespace com::zentravox::audio
