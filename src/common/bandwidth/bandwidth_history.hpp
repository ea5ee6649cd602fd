#pragma once

#include <cstdint>
#include <deque>

#include "common/errors/error.hpp"

namespace com::zentravox {

/// A connection's recent rates, from samples of its two byte counters taken at most once a second.
/// Times are monotonic milliseconds, counters never decrease, and rates are bytes per second.
class BandwidthCalculator {
public:
    /// @param longest_span  The most samples that a rate will reach back.
    BandwidthCalculator(std::uint32_t longest_span, std::uint64_t start_time, std::uint64_t start_incoming = 0,
                        std::uint64_t start_outgoing = 0);

    bool wouldUpdateBandwidthCalculation(std::uint64_t now) const;
    void updateBandwidthCalculation(std::uint64_t now, std::uint64_t incoming, std::uint64_t outgoing,
                                    bool force = false);

    /// The rate over the last `timeSpan` samples, which is from 1 to the longest span.
    float getIncomingBandwidthUsage(std::uint32_t timeSpan) const;
    float getOutgoingBandwidthUsage(std::uint32_t timeSpan) const;

    float getIncomingTotalBandwidthUsage() const;
    float getOutgoingTotalBandwidthUsage() const;

    /// The rate from `fromTime` to the newest sample.
    float calculateBandwidthUsage(std::uint64_t fromBytes, std::uint64_t toBytes, std::uint64_t fromTime) const;

    /// Changes where the counters began; `invalid_parameter` once a sample has recorded traffic.
    Error setStartBytes(std::uint64_t incoming, std::uint64_t outgoing);

    std::uint64_t getRunTime() const;
    /// The time of the oldest sample.
    std::uint64_t getLastUpdateTime() const { return m_samples.back().time; }

private:
    struct Sample {
        std::uint64_t time;
        std::uint64_t incoming;
        std::uint64_t outgoing;
    };

    const Sample& newest() const { return m_samples.front(); }
    const Sample& sample_before(std::uint32_t timeSpan) const;

    std::uint32_t m_maxHistoryLog;
    Sample m_start;
    std::deque<Sample> m_samples; ///< Newest first, and always full.
};

} // namespace com::zentravox
