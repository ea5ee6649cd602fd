/*
 * Turns a 16-bit voice packet ID and the clock into a position in milliseconds, and that into a 48
 * kHz timestamp. The position depends on no shared state but the constant m_start, so stamp works
 * it out before it locks. Under the lock it updates the totals and the memory of the last silence.
 */
#include "server/virtual_server/voice/voice_timeline.hpp"

#include <algorithm>
#include <chrono>

namespace com::zentravox::server {
namespace {

// 65,536 IDs of 20 ms make a period of 1,310,720 ms, just under 22 minutes.
constexpr std::chrono::milliseconds frame_time{20};
constexpr int ids_per_period = 0x10000;

/// The time in which the voice packet IDs go round once.
constexpr auto period = frame_time * ids_per_period;

std::uint32_t timestamp_of(std::int64_t position) {
    constexpr std::uint32_t samples_per_millisecond = 48;
    // Unsigned arithmetic wraps, so a position before the start has a timestamp too: -20 ms gives
    // 2^32 - 960.
    return static_cast<std::uint32_t>(position) * samples_per_millisecond;
}

} // namespace

VoiceTrafficStatistic::Position VoiceTrafficStatistic::position_of(std::uint16_t voice_packet_id,
                                                                   Clock::time_point now) const {
    const auto elapsed = now - m_start;
    const bool clock_in_second_half = elapsed % period >= period / 2;
    const bool id_in_second_half = voice_packet_id >= ids_per_period / 2;

    // An ID from the other half belongs to the neighbouring period.
    const auto periods = elapsed / period + int{clock_in_second_half} - int{id_in_second_half};
    return (periods * period + voice_packet_id * frame_time).count();
}

VoiceTrafficStatistic::Stamp VoiceTrafficStatistic::stamp(const Packet& packet, Clock::time_point now) {
    const Position position = position_of(packet.voice_packet_id, now);
    Stamp result{.timestamp = timestamp_of(position)};

    const std::lock_guard lock(m_mutex);
    if (packet.data_size == 0) {
        m_silence_packet_id = packet.packet_id;
        m_silence_position = position;
    } else {
        // A packet older than the silence that comes late gets no marker.
        if (position >= m_silence_position) result.burst_marker = m_silence_packet_id;
        m_silence_position = std::numeric_limits<Position>::max();
    }
    m_highest_position = std::max(m_highest_position, position);
    ++m_packets;
    m_bytes += static_cast<std::uint32_t>(packet.data_size);
    return result;
}

VoiceTrafficStatistic::Totals VoiceTrafficStatistic::totals() const {
    const std::lock_guard lock(m_mutex);
    // Before the first packet the position is the lowest 64-bit value. Its low 32 bits are 0, and
    // so is the timestamp.
    return {timestamp_of(m_highest_position), m_packets, m_bytes};
}

} // namespace com::zentravox::server
