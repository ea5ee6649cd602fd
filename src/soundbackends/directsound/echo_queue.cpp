#include "soundbackends/directsound/echo_queue.hpp"

namespace com::zentravox::soundbackend::directsound {

void Echo_Queue::prepare(std::size_t lead_blocks, std::size_t block_bytes) {
    constexpr std::size_t blocks_beyond_lead = 5;
    const std::lock_guard lock(m_mutex);
    m_ring.assign(lead_blocks + blocks_beyond_lead, std::vector<std::byte>(block_bytes));
    m_unheard = lead_blocks + 1;
}

void Echo_Queue::push(std::span<const std::byte> block) {
    const std::lock_guard lock(m_mutex);
    m_ring[(m_oldest + m_count) % m_ring.size()].assign(block.begin(), block.end());
    if (m_count < m_ring.size()) {
        ++m_count;
    } else {
        m_oldest = (m_oldest + 1) % m_ring.size();
    }
}

bool Echo_Queue::take(std::vector<std::byte>& block) {
    const std::lock_guard lock(m_mutex);
    if (m_count <= m_unheard) return false;
    block = m_ring[m_oldest];
    m_oldest = (m_oldest + 1) % m_ring.size();
    --m_count;
    return true;
}

} // namespace com::zentravox::soundbackend::directsound
