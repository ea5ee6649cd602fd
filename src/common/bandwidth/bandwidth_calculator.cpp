/*
 * Turns running byte totals into rates by subtracting two entries of a ring that has one total per
 * second. Adding bytes or asking for a windowed rate first carries the total forward to the
 * present second, so idle seconds need no timer. Bytes also go up the parent chain, where each
 * calculator files them under seconds counted from its own start.
 */
#include "common/bandwidth/bandwidth_calculator.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace com::zentravox::bandwidth {
namespace {

constexpr std::uint64_t current_window = 5;
constexpr std::uint64_t minute_window = 60;

constexpr Up_Down<double> unknown_rate{std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::quiet_NaN()};

Up_Down<double> rate(const Up_Down<std::uint64_t>& bytes, double seconds) {
    return {static_cast<double>(bytes.up) / seconds, static_cast<double>(bytes.down) / seconds};
}

} // namespace

std::uint64_t BandwidthCalculator::whole_seconds(Clock::time_point now) const {
    // A time before the start counts as second 0, since a negative count would become huge when
    // cast to unsigned.
    return now < m_start ? 0 : static_cast<std::uint64_t>((now - m_start) / std::chrono::seconds(1));
}

void BandwidthCalculator::update_data(Clock::time_point now) {
    const std::uint64_t second = whole_seconds(now);
    if (second <= m_current_second) return;
    const auto totals = get_total_bytes();
    // Idle seconds repeat the last total: going from second 3 to 6 fills slots 6, 5 and 4 from
    // slot 3. After a gap of 64 seconds or more one pass over the ring is enough.
    const std::uint64_t skipped = std::min<std::uint64_t>(second - m_current_second, slot_count);
    for (std::uint64_t back = 0; back < skipped; ++back) m_slots[(second - back) % slot_count] = totals;
    m_current_second = second;
}

Up_Down<std::uint64_t> BandwidthCalculator::add_bytes(Clock::time_point now, const Up_Down<std::uint64_t>& bytes) {
    update_data(now);
    if (m_parent) m_parent->add_bytes(now, bytes);
    return m_slots[m_current_second % slot_count] += bytes;
}

Up_Down<double> BandwidthCalculator::get_bandwidth(Clock::time_point now, std::uint64_t seconds) {
    const std::uint64_t window = std::min(whole_seconds(now) + 1, seconds);
    if (window < 1 || window > minute_window) return unknown_rate;
    update_data(now);

    // Seconds before the start wrap round to slots that still hold zero.
    const std::uint64_t last_complete = m_current_second - 1;
    // At second 70 a window of 60 takes slot 5 (second 69) minus slot 9 (second 9), which covers
    // seconds 10 to 69. Wrapping below zero works because 64 divides 2^64, so second -1 lands in
    // slot 63.
    auto bytes = m_slots[last_complete % slot_count];
    bytes -= m_slots[(last_complete - window) % slot_count];
    return rate(bytes, static_cast<double>(window));
}

Up_Down<double> BandwidthCalculator::get_average_bandwidth(Clock::time_point now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
    // Keeps the divisor above zero, also for a time before the start.
    if (elapsed.count() < 1) return unknown_rate;
    return rate(get_total_bytes(), std::chrono::duration<double>(elapsed).count());
}

Bandwidth_All_Info BandwidthCalculator::get_all_info(Clock::time_point now) {
    update_data(now);
    const std::uint64_t seconds = whole_seconds(now);
    const auto average = get_average_bandwidth(now);
    const bool has_history = seconds >= current_window;
    return {.current = has_history ? get_bandwidth(now, current_window) : average,
            .minute = has_history ? get_bandwidth(now, minute_window) : average,
            .average = average,
            .total = get_total_bytes(),
            .run_seconds = seconds};
}

} // namespace com::zentravox::bandwidth
