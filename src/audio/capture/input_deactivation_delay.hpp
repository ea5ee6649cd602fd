#pragma once

#include <atomic>
#include <cstdint>

namespace com::zentravox::audio {

/// Keeps the input open for a moment after it is deactivated, so that push-to-talk does not cut off the last word.
///
/// Any thread may change the settings; `on_process_buffer` belongs to the capture thread.
class Input_Deactivation_Delay {
public:
    static constexpr int block_milliseconds = 10;

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }

    /// In blocks.
    int delay() const { return m_delay; }
    void set_delay(int milliseconds) { m_delay = milliseconds / block_milliseconds; }

    /// Counts one block, and answers whether the input counts as deactivated for it.
    bool on_process_buffer(bool deactivated) {
        if (!m_enabled) return deactivated;
        if (!deactivated) {
            m_countdown = m_delay;
            return false;
        }
        return m_countdown < 1 || --m_countdown == 0;
    }

private:
    std::atomic<bool> m_enabled = false;
    std::atomic<std::int32_t> m_delay = 300 / block_milliseconds;
    std::int32_t m_countdown = 0;
};

} // namespace com::zentravox::audio
