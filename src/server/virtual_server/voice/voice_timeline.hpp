#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>

#include "base/clock.hpp"

namespace com::zentravox::server {

/// One client's voice on a media clock, which web listeners need and UDP listeners do not. Any thread may call it.
class VoiceTrafficStatistic {
public:
    struct Packet {
        std::uint16_t packet_id = 0;       ///< Of the datagram.
        std::uint16_t voice_packet_id = 0; ///< Counts frames of 20 ms.
        std::size_t data_size = 0;         ///< 0 ends a burst of speech.
    };

    struct Stamp {
        std::uint32_t timestamp = 0; ///< In samples at 48 kHz.

        /// On the first packet after a pause, the ID of the packet that began the pause. Otherwise 0.
        std::uint16_t burst_marker = 0;
    };

    struct Totals {
        std::uint32_t timestamp = 0; ///< The highest so far.
        std::uint32_t packets = 0;
        std::uint32_t bytes = 0;
    };

    explicit VoiceTrafficStatistic(Clock::time_point start) : m_start(start) {}

    /// Counts a packet and places it in time.
    Stamp stamp(const Packet& packet, Clock::time_point now);
    Totals totals() const;

private:
    using Position = std::int64_t; ///< Milliseconds since the start.

    Position position_of(std::uint16_t voice_packet_id, Clock::time_point now) const;

    const Clock::time_point m_start;

    mutable std::mutex m_mutex;
    Position m_highest_position = std::numeric_limits<Position>::min();
    Position m_silence_position = std::numeric_limits<Position>::min();
    std::uint16_t m_silence_packet_id = 0;
    std::uint32_t m_packets = 0;
    std::uint32_t m_bytes = 0;
};

} // namespace com::zentravox::server
