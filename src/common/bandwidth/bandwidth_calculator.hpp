#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/clock.hpp"
#include "common/bandwidth/up_down.hpp"

namespace com::zentravox::bandwidth {

/// Rates are in bytes per second, and NaN during the first millisecond.
struct Bandwidth_All_Info {
    Up_Down<double> current; ///< Over the last 5 complete seconds.
    Up_Down<double> minute;  ///< Over the last 60 complete seconds.
    Up_Down<double> average;
    Up_Down<std::uint64_t> total;
    std::uint64_t run_seconds = 0;
};

/// Counts the bytes of bulk transfers second by second, and passes each count on to its parent, which it does not own.
/// The owner serialises all calls on one chain.
class BandwidthCalculator {
public:
    explicit BandwidthCalculator(BandwidthCalculator* parent = nullptr)
        : BandwidthCalculator(Clock::steady().now(), parent) {}
    explicit BandwidthCalculator(Clock::time_point start, BandwidthCalculator* parent = nullptr)
        : m_start(start), m_parent(parent) {}

    void set_parent(BandwidthCalculator* parent) { m_parent = parent; }

    /// Answers the new totals.
    Up_Down<std::uint64_t> add_bytes(Clock::time_point now, const Up_Down<std::uint64_t>& bytes);

    Up_Down<std::uint64_t> get_total_bytes() const { return m_slots[m_current_second % slot_count]; }
    /// The rate over the last 1 to 60 complete seconds; NaN for another window.
    Up_Down<double> get_bandwidth(Clock::time_point now, std::uint64_t seconds);
    Up_Down<double> get_average_bandwidth(Clock::time_point now) const;
    Bandwidth_All_Info get_all_info(Clock::time_point now);

private:
    static constexpr std::size_t slot_count = 64;

    std::uint64_t whole_seconds(Clock::time_point now) const;
    void update_data(Clock::time_point now);

    Clock::time_point m_start;
    std::uint64_t m_current_second = 0;
    std::array<Up_Down<std::uint64_t>, slot_count> m_slots{}; ///< A ring of the totals at the end of each second.
    BandwidthCalculator* m_parent;
};

} // namespace com::zentravox::bandwidth
