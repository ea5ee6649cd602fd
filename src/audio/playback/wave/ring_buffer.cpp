#include "audio/playback/wave/ring_buffer.hpp"

#include <algorithm>

#include "log/log.hpp"

namespace com::zentravox::audio {

GenericRingBuffer::Parts GenericRingBuffer::parts(std::size_t start, std::size_t count) {
    if (count == 0) return {};
    const std::span ring(m_Buffer);
    const std::span tail = ring.subspan(start % ring.size());
    const std::size_t first = std::min(count, tail.size());
    return {tail.first(first), ring.first(count - first)};
}

GenericRingBuffer::Parts GenericRingBuffer::getWritePointers() {
    ZVX_ASSERT(m_Writable);
    return parts(m_ReadPos + m_DataSize, free_space());
}

void GenericRingBuffer::write(std::span<const std::int16_t> samples) {
    const Parts room = getWritePointers();
    m_DataSize += samples.size();
    ZVX_ASSERT(m_DataSize <= m_Buffer.size());
    const std::size_t first = std::min(samples.size(), room[0].size());
    std::ranges::copy(samples.first(first), room[0].begin());
    std::ranges::copy(samples.subspan(first), room[1].begin());
}

GenericRingBuffer::Parts GenericRingBuffer::getReadPointers(std::size_t readSize) {
    ZVX_ASSERT(readSize <= m_DataSize);
    const Parts next = parts(m_ReadPos, readSize);
    m_ReadPos += readSize;
    if (m_ReadPos >= m_Buffer.size()) m_ReadPos -= m_Buffer.size();
    if (m_Writable) m_DataSize -= readSize;
    return next;
}

void GenericRingBuffer::read(std::span<std::int16_t> samples) {
    auto out = samples.begin();
    for (const std::span part : getReadPointers(samples.size())) out = std::ranges::copy(part, out).out;
}

void GenericRingBuffer::setReadonly() {
    m_Writable = false;
    m_Buffer.resize(m_DataSize);
}

} // namespace com::zentravox::audio
