#include "audio/playback/wave/ring_buffer.hpp"

#include <algorithm>
#include <utility>

#include "log/log.hpp"

namespace com::zentravox::audio {

GenericRingBuffer::GenericRingBuffer(Bytes block, bool read_only)
    : m_Buffer(std::move(block)), m_DataSize(m_Buffer.size()), m_Writable(!read_only) {}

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

void GenericRingBuffer::writeBytes(std::size_t count) {
    ZVX_ASSERT(m_Writable);
    m_DataSize += count;
    ZVX_ASSERT(m_DataSize <= m_Buffer.size());
}

GenericRingBuffer::Parts GenericRingBuffer::claim(std::size_t count) {
    const std::size_t start = m_ReadPos + m_DataSize;
    writeBytes(count);
    return parts(start, count);
}

void GenericRingBuffer::write(Byte_View source) {
    const auto [first, second] = claim(source.size());
    std::ranges::copy(source.first(first.size()), first.begin());
    std::ranges::copy(source.last(second.size()), second.begin());
}

void GenericRingBuffer::writeZeros(std::size_t count) {
    for (const Byte_Span part : claim(count)) std::ranges::fill(part, 0);
}

GenericRingBuffer::Parts GenericRingBuffer::getReadPointers(std::size_t readSize) {
    ZVX_ASSERT(readSize <= m_DataSize);
    const Parts next = parts(m_ReadPos, readSize);
    m_ReadPos += readSize;
    if (m_ReadPos >= m_Buffer.size()) m_ReadPos -= m_Buffer.size();
    if (m_Writable) m_DataSize -= readSize;
    return next;
}

void GenericRingBuffer::read(Byte_Span destination) {
    auto out = destination.begin();
    for (const std::span part : getReadPointers(destination.size())) out = std::ranges::copy(part, out).out;
}

void GenericRingBuffer::setReadonly() {
    m_Writable = false;
    m_Buffer.resize(m_DataSize);
}

void GenericRingBuffer::setReadonlyData(Byte_View source) {
    const std::size_t writeSize = source.size();
    ZVX_ASSERT(writeSize <= m_DataSize);
    std::ranges::copy(source, m_Buffer.begin());
    m_DataSize = writeSize;
    m_ReadPos = 0;
    setReadonly();
}

} // namespace com::zentravox::audio
