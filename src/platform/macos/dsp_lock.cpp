#include "platform/macos/dsp_lock.hpp"

#include <algorithm>

namespace com::zentravox::audio {

void DSP_Lock::unlock_dsp() {
    const std::lock_guard held(m_lock, std::adopt_lock);
    while (Delivery* delivery = take_delivery()) delivery->deliver_queued();
}

void DSP_Lock::queue_delivery(Delivery& delivery) {
    const std::lock_guard lock(m_pending_mutex);
    if (std::ranges::find(m_pending, &delivery) == m_pending.end()) m_pending.push_back(&delivery);
}

void DSP_Lock::withdraw(Delivery& delivery) {
    const std::lock_guard lock(m_pending_mutex);
    std::erase(m_pending, &delivery);
}

DSP_Lock::Delivery* DSP_Lock::take_delivery() {
    const std::lock_guard lock(m_pending_mutex);
    if (m_pending.empty()) return nullptr;
    Delivery* const oldest = m_pending.front();
    m_pending.erase(m_pending.begin());
    return oldest;
}

} // namespace com::zentravox::audio
