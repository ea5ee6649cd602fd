/*
 * Drops a non-critical message while its key was last written at most `m_period` loops ago: with
 * 1000, one written at loop 5 can return at 1006, as drops leave the stored loop alone.
 */
#include "audio/capture/throttled_logging.hpp"

namespace com::zentravox::audio {

void Throttled_Logging::log(std::string_view key, std::string_view message, LogLevel level) {
    const auto last = m_written_at.find(key);
    if (level != LogLevel_CRITICAL && last != m_written_at.end() && m_loop - last->second <= m_period) return;
    m_written_at.insert_or_assign(std::string(key), m_loop);
    Log::logging(message, level);
}

} // namespace com::zentravox::audio
