#pragma once

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace com::zentravox::soundbackend::directsound {

/// The blocks last written to a playback device, from which capture devices take their echo reference. Any thread may
/// use it.
class Echo_Queue {
public:
    /// @param lead_blocks  How far the device's thread writes ahead of what is heard.
    void prepare(std::size_t lead_blocks, std::size_t block_bytes);

    /// The oldest block makes room if need be. Allocates nothing.
    void push(std::span<const std::byte> block);

    /// Takes the oldest block, unless it is too recent to have been heard.
    bool take(std::vector<std::byte>& block);

private:
    std::mutex m_mutex;
    std::vector<std::vector<std::byte>> m_ring;
    std::size_t m_oldest = 0;
    std::size_t m_count = 0;
    std::size_t m_unheard = 0;
};

} // namespace com::zentravox::soundbackend::directsound
