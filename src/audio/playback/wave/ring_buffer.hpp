#pragma once

#include <array>
#include <cstddef>

#include "base/bytes.hpp"

namespace com::zentravox::audio {

/// A queue of bytes in a fixed block, which can also repeat what it holds for ever. Its owner guards it.
class GenericRingBuffer {
public:
    /// A stretch of the ring, in order. The second part is empty unless the stretch wraps.
    using Parts = std::array<Byte_Span, 2>;

    explicit GenericRingBuffer(std::size_t size = 0) : m_Buffer(size) {}

    /// A ring that is full of this block.
    GenericRingBuffer(Bytes block, bool read_only);

    std::size_t size() const { return m_DataSize; }
    std::size_t free_space() const { return m_Buffer.size() - m_DataSize; }

    /// The free space. What is put there counts once it has been announced with writeBytes().
    Parts getWritePointers();
    void writeBytes(std::size_t count);

    void write(Byte_View source);
    void writeZeros(std::size_t count);

    /// The next bytes, which count as read.
    Parts getReadPointers(std::size_t readSize);
    void read(Byte_Span destination);

    /// From now on reading uses nothing up, and goes round the bytes held. None may have been read before.
    void setReadonly();

    /// The same, with other bytes in place of those held, and no more of them.
    void setReadonlyData(Byte_View source);

private:
    Parts parts(std::size_t start, std::size_t count);

    /// The next bytes of the free space, which count as written.
    Parts claim(std::size_t count);

    Bytes m_Buffer;
    std::size_t m_DataSize = 0;
    std::size_t m_ReadPos = 0;
    bool m_Writable = true;
};

} // namespace com::zentravox::audio
