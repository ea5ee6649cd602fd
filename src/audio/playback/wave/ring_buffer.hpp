#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com::zentravox::audio {

/// A queue of samples in a fixed block, which can also repeat what it holds for ever. Its owner guards it.
class GenericRingBuffer {
public:
    /// A stretch of the ring, in order. The second part is empty unless the stretch wraps.
    using Parts = std::array<std::span<std::int16_t>, 2>;

    explicit GenericRingBuffer(std::size_t size = 0) : m_Buffer(size) {}

    std::size_t size() const { return m_DataSize; }
    std::size_t free_space() const { return m_Buffer.size() - m_DataSize; }

    /// The free space.
    Parts getWritePointers();
    void write(std::span<const std::int16_t> samples);

    /// The next samples, which count as read.
    Parts getReadPointers(std::size_t readSize);
    void read(std::span<std::int16_t> samples);

    /// From now on reading uses nothing up, and goes round the samples held. None may have been read before.
    void setReadonly();

private:
    Parts parts(std::size_t start, std::size_t count);

    std::vector<std::int16_t> m_Buffer;
    std::size_t m_DataSize = 0;
    std::size_t m_ReadPos = 0;
    bool m_Writable = true;
};

} // namespace com::zentravox::audio
