/*
 * Passes sound from a fetching thread to the I/O thread through a ring guarded by one mutex. Each
 * request records its size as the period, takes what is there and wakes the thread, which refills
 * until the lead is reached again.
 */
#include "platform/macos/render_get_data.hpp"

#include <utility>

namespace com::zentravox::audio {

RenderGetData::RenderGetData(const Host& host, std::size_t channels, Fetch fetch)
    : m_host(host),
      m_fetch(std::move(fetch)),
      m_ring(capacity, channels),
      m_thread(std::bind_front(&RenderGetData::fill_thread, this)) {}

void RenderGetData::getData(std::span<std::int16_t> output) {
    std::unique_lock lock(m_mutex);
    const bool is_underrun = m_fill == 0;
    m_period = output.size() / m_ring.channels();
    const std::size_t frames = std::min(m_period, m_fill);
    const auto sound = output.last(frames * m_ring.channels());
    std::fill_n(output.begin(), output.size() - sound.size(), 0);
    m_ring.read(m_read_position, sound);
    m_read_position += frames;
    m_fill -= frames;
    lock.unlock();

    m_requested.notify_one();
    if (is_underrun) count_underrun();
}

void RenderGetData::fill_thread(const std::stop_token& stop) {
    raise_thread_priority(m_host);
    std::vector<std::int16_t> block;
    std::unique_lock lock(m_mutex);
    while (m_requested.wait(lock, stop, [this] { return wanted_frames() != 0; }) && !stop.stop_requested()) {
        const std::size_t frames = wanted_frames();
        // The lock is open during the fetch. A request meanwhile raises the read position and
        // lowers the fill equally, so their sum still marks where this block belongs.
        lock.unlock();
        block.assign(frames * m_ring.channels(), 0);
        m_fetch(block, stop);
        lock.lock();
        m_ring.write(m_read_position + m_fill, block);
        m_fill += frames;
    }
}

std::size_t RenderGetData::wanted_frames() const {
    // A period of 480 gives a target of 1440, so a fill of 1200 asks for 240. Before the first
    // request the period is 0 and nothing is wanted.
    const std::size_t target = std::min(longest_lead, periods_of_lead * m_period);
    return m_fill < target ? std::min(m_period, target - m_fill) : 0;
}

void RenderGetData::count_underrun() {
    // With a start value of 5, the sixth underrun is the first one reported.
    if (m_unreported_underruns_left-- > 0) return;
    m_unreported_underruns_left = underruns_between_reports;
    m_host.message(MESSAGELEVEL_WARNING, "RenderGetData::getData called while it had no data (sound buffer underrun)");
}

} // namespace com::zentravox::audio
