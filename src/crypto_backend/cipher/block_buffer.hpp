#pragma once

#include <algorithm>
#include <array>

#include "base/bytes.hpp"

namespace com::zentravox3::voxnative_crypto {

/// Gathers input of any size into whole blocks.
template <std::size_t Block_Size>
class Block_Buffer {
public:
    std::size_t size() const { return m_size; }
    bool full() const { return m_size == Block_Size; }

    /// Takes as much as fits, and returns the rest.
    zentravox::Byte_View fill_from(zentravox::Byte_View input) {
        const std::size_t count = std::min(input.size(), Block_Size - m_size);
        std::copy_n(input.begin(), count, m_block.begin() + m_size);
        m_size += count;
        return input.subspan(count);
    }

    /// Empties the buffer into a block, whose missing bytes are `filler`.
    std::array<std::uint8_t, Block_Size> take(std::uint8_t filler = 0) {
        std::fill(m_block.begin() + m_size, m_block.end(), filler);
        m_size = 0;
        return m_block;
    }

private:
    std::array<std::uint8_t, Block_Size> m_block{};
    std::size_t m_size = 0;
};

} // namespace com::zentravox3::voxnative_crypto
