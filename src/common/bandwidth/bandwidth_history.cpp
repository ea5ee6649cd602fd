/*
 * Derives rates from a fixed-length queue of counter samples, where the newest sample is the end
 * point of every rate. An update pushes a sample at the front and drops the oldest, and a rate
 * divides the bytes gained since an earlier sample by the time between the two. Nothing is
 * extrapolated to the present, so results change only when a sample is taken or the start bytes
 * are reset.
 */
#include "common/bandwidth/bandwidth_history.hpp"

#include "log/log.hpp"

namespace com::zentravox {
namespace {

constexpr std::uint64_t milliseconds_per_second = 1000;
constexpr std::string_view log_channel = "BWCalc";

} // namespace

// A rate over n samples needs n + 1 of them, hence the extra one. Filling the queue with the start
// sample means that a span longer than the history reaches back to the start: after two updates, a
// span of 60 equals the total rate.
BandwidthCalculator::BandwidthCalculator(std::uint32_t longest_span, std::uint64_t start_time,
                                         std::uint64_t start_incoming, std::uint64_t start_outgoing)
    : m_maxHistoryLog(longest_span + 1),
      m_start{start_time, start_incoming, start_outgoing},
      m_samples(m_maxHistoryLog, m_start) {}

bool BandwidthCalculator::wouldUpdateBandwidthCalculation(std::uint64_t now) const {
    // With the newest sample at 5000, 5999 is too early and 6000 is due.
    return newest().time + milliseconds_per_second <= now;
}

void BandwidthCalculator::updateBandwidthCalculation(std::uint64_t now, std::uint64_t incoming, std::uint64_t outgoing,
                                                     bool force) {
    if (!force && !wouldUpdateBandwidthCalculation(now)) return;
    m_samples.push_front({now, incoming, outgoing});
    m_samples.pop_back();
}

const BandwidthCalculator::Sample& BandwidthCalculator::sample_before(std::uint32_t timeSpan) const {
    ZVX_ASSERT(timeSpan >= 1 && timeSpan < m_maxHistoryLog, log_channel);
    return m_samples[timeSpan];
}

float BandwidthCalculator::getIncomingBandwidthUsage(std::uint32_t timeSpan) const {
    const Sample& from = sample_before(timeSpan);
    return calculateBandwidthUsage(from.incoming, newest().incoming, from.time);
}

float BandwidthCalculator::getOutgoingBandwidthUsage(std::uint32_t timeSpan) const {
    const Sample& from = sample_before(timeSpan);
    return calculateBandwidthUsage(from.outgoing, newest().outgoing, from.time);
}

float BandwidthCalculator::getIncomingTotalBandwidthUsage() const {
    return calculateBandwidthUsage(m_start.incoming, newest().incoming, m_start.time);
}

float BandwidthCalculator::getOutgoingTotalBandwidthUsage() const {
    return calculateBandwidthUsage(m_start.outgoing, newest().outgoing, m_start.time);
}

float BandwidthCalculator::calculateBandwidthUsage(std::uint64_t fromBytes, std::uint64_t toBytes,
                                                   std::uint64_t fromTime) const {
    // Covers the time before the first update, and keeps the divisor above zero.
    if (newest().time <= fromTime) return 0;
    ZVX_ASSERT(toBytes >= fromBytes, log_channel);
    // 3000 bytes in 1500 ms give 2000 bytes per second.
    return static_cast<float>((toBytes - fromBytes) * milliseconds_per_second) /
           static_cast<float>(newest().time - fromTime);
}

Error BandwidthCalculator::setStartBytes(std::uint64_t incoming, std::uint64_t outgoing) {
    for (Sample& sample : m_samples) {
        // Counters never decrease, so if any sample has traffic the newest has it too. The loop
        // starts there and thus returns before it has changed anything.
        if (sample.incoming != m_start.incoming || sample.outgoing != m_start.outgoing) return Error::invalid_parameter;
        sample = {sample.time, incoming, outgoing};
    }
    m_start = {m_start.time, incoming, outgoing};
    return Error::ok;
}

std::uint64_t BandwidthCalculator::getRunTime() const {
    return newest().time > m_start.time ? newest().time - m_start.time : 0;
}

} // namespace com::zentravox
