#include "platform/macos/echo_buffer.hpp"

namespace com::zentravox::audio {
namespace {

/// A reader that keeps overflowing is as late as it can be, and does better one block behind the newest sound.
constexpr int overflows_before_catching_up = 50;

} // namespace

void EchoBuffer::write(std::span<const std::int16_t> samples) {
    const std::size_t frames = samples.size() / m_ring.channels();
    if (frames == 0 || frames > m_block_frames) return;
    const std::lock_guard lock(m_mutex);
    m_ring.write(m_written, samples);
    m_written += frames;
    for (auto& [id, reader] : m_readers) {
        reader.available += frames;
        limit_backlog(reader);
    }
}

bool EchoBuffer::read(const std::string& reader, std::size_t frames, std::vector<std::int16_t>& samples) {
    const std::lock_guard lock(m_mutex);
    const auto known = m_readers.find(reader);
    if (known == m_readers.end()) {
        add_reader(reader);
        return false;
    }
    EchoReader& state = known->second;
    if (frames == 0 || state.available < frames) return false;
    samples.resize(frames * m_ring.channels());
    m_ring.read(state.position, samples);
    state.position += frames;
    state.available -= frames;
    return true;
}

void EchoBuffer::add_reader(const std::string& reader) {
    const std::uint64_t fill = std::min<std::uint64_t>(m_written, m_ring.capacity());
    m_readers[reader].position = m_written - fill;
}

void EchoBuffer::limit_backlog(EchoReader& reader) const {
    if (reader.available <= m_ring.capacity()) return;
    const bool catch_up = reader.overflow_count >= overflows_before_catching_up;
    const std::size_t kept = catch_up ? m_block_frames : m_ring.capacity();
    reader = {reader.position + reader.available - kept, kept, catch_up ? 0 : reader.overflow_count + 1};
}

} // namespace com::zentravox::audio
