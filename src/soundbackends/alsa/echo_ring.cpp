#include "soundbackends/alsa/echo_ring.hpp"

#include <algorithm>

namespace com::zentravox::soundbackend::alsa {
namespace {

/// A reader that keeps overflowing is as late as it can be, and does better to start afresh.
constexpr int overflows_before_resynchronising = 50;

} // namespace

Echo_Ring::Echo_Ring(std::size_t channels, std::size_t buffer_frames, std::size_t period_frames)
    : m_channels(channels),
      m_release_delay(std::min(period_frames, buffer_frames) * channels),
      m_max_backlog(buffer_frames * channels),
      m_samples(2 * m_max_backlog) {}

void Echo_Ring::append(std::span<const std::int16_t> samples) {
    if (samples.empty()) return;
    const std::lock_guard lock(m_mutex);
    const std::size_t start = m_written % m_samples.size();
    const std::size_t until_wrap = std::min(samples.size(), m_samples.size() - start);
    std::ranges::copy(samples.first(until_wrap), m_samples.data() + start);
    std::ranges::copy(samples.subspan(until_wrap), m_samples.data());
    m_written += samples.size();

    if (m_written - m_released <= m_release_delay) return;
    m_released = m_written - m_release_delay;
    for (auto& [id, reader] : m_readers) limit_backlog(reader);
}

std::size_t Echo_Ring::read(const std::string& reader, std::size_t wanted_frames, std::vector<std::int16_t>& samples) {
    const std::lock_guard lock(m_mutex);
    std::uint64_t& position = m_readers.try_emplace(reader, Reader{m_released}).first->second.position;
    const std::size_t count = std::min<std::uint64_t>(m_released - position, wanted_frames * m_channels);
    samples.resize(count);
    if (count == 0) return 0;
    const std::size_t start = position % m_samples.size();
    const std::size_t until_wrap = std::min(count, m_samples.size() - start);
    std::copy_n(m_samples.data() + start, until_wrap, samples.data());
    std::copy_n(m_samples.data(), count - until_wrap, samples.data() + until_wrap);
    position += count;
    return count / m_channels;
}

void Echo_Ring::register_reader(const std::string& reader) {
    const std::lock_guard lock(m_mutex);
    m_readers[reader].position = m_released;
}

void Echo_Ring::reset() {
    const std::lock_guard lock(m_mutex);
    m_written = m_released = 0;
    for (auto& [id, reader] : m_readers) reader.position = 0;
}

void Echo_Ring::limit_backlog(Reader& reader) const {
    if (m_released - reader.position <= m_max_backlog) return;
    if (reader.overflow_count < overflows_before_resynchronising) {
        reader = {m_released - m_max_backlog, reader.overflow_count + 1};
    } else {
        reader = {m_released};
    }
}

} // namespace com::zentravox::soundbackend::alsa
