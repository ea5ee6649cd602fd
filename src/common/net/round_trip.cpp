#include "common/net/round_trip.hpp"

#include <algorithm>
#include <cmath>
#include <span>

namespace com::zentravox {

namespace {

constexpr std::uint64_t ping_timeout = 10'000;
constexpr std::uint64_t longest_sample = 65'534;

constexpr double RESEND_STRETCH_FACTOR = 1.4;
constexpr std::uint64_t unmeasured_resend_time = 500;
constexpr float resend_margin = 50;

/// An interval beyond the first is raised to the second, which outlasts the packet: that try is its last.
constexpr double longest_resend_time = 15'000;
constexpr std::uint64_t last_resend_time = 19'000;

} // namespace

void Round_Trip::pingAddPacket(std::uint16_t id, std::uint64_t now) {
    m_PendingPings.push_back({id, now});
}

void Round_Trip::pongProcessPacket(std::uint16_t id, std::uint64_t now) {
    const auto ping = std::ranges::find(m_PendingPings, id, &Pending_Ping::id);
    if (ping == m_PendingPings.end()) return;
    if (now - ping->sent <= longest_sample) {
        const auto sample = static_cast<std::uint16_t>(now - ping->sent);
        // After a stall every ping that waited in it is answered at once, the oldest with the whole stall as its
        // round trip. Counted each, they would stretch the resend time for as long as they stay among the samples,
        // and leave a packet no more than one copy before it is given up. The answers may be taken in any order.
        const auto apart = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; };
        const bool joins_latest =
            m_latest && now >= m_latest->answered && now - m_latest->answered < apart(ping->sent, m_latest->sent) / 2;
        if (!joins_latest) {
            updatePingStatistics(sample);
            m_latest = Answered_Ping{ping->sent, now};
        } else {
            keep_youngest(sample, ping->sent, now);
        }
    }
    m_PingInRowFailed = 0;
    m_PendingPings.erase(ping);
}

void Round_Trip::keep_youngest(std::uint16_t sample, std::uint64_t sent, std::uint64_t now) {
    m_latest->answered = now;
    std::uint16_t& latest = m_PingData[(m_PingDataCount - 1) % MAXPINGS];
    if (sample >= latest) return;
    latest = sample;
    m_latest->sent = sent;
    recompute();
}

void Round_Trip::pingCheck(std::uint64_t now) {
    const auto has_expired = [now](const Pending_Ping& ping) {
        return now < ping.sent || now - ping.sent >= ping_timeout;
    };
    m_PingInRowFailed += static_cast<std::uint32_t>(std::erase_if(m_PendingPings, has_expired));
}

void Round_Trip::updatePingStatistics(std::uint16_t sample) {
    m_PingData[m_PingDataCount++ % MAXPINGS] = sample;
    recompute();
}

void Round_Trip::recompute() {
    const std::uint64_t count = std::min<std::uint64_t>(m_PingDataCount, MAXPINGS);
    std::uint64_t sum = 0;
    std::uint64_t square_sum = 0;
    for (const std::uint64_t time : std::span(m_PingData).first(count)) {
        sum += time;
        square_sum += time * time;
    }
    m_Ping = static_cast<int>(sum / count);
    // In whole numbers, where no rounding can make the variance negative.
    m_PingDeviation = std::sqrt(static_cast<float>(count * square_sum - sum * sum)) / static_cast<float>(count);
}

std::uint64_t Round_Trip::getSuggestedResendTime(std::uint32_t tries) const {
    const std::uint64_t base =
        has_ping() ? static_cast<std::uint64_t>(static_cast<float>(m_Ping) + 3 * m_PingDeviation + resend_margin)
                   : unmeasured_resend_time;
    const double time = std::trunc(static_cast<double>(base) * std::pow(RESEND_STRETCH_FACTOR, tries));
    return time > longest_resend_time ? last_resend_time : static_cast<std::uint64_t>(time);
}

} // namespace com::zentravox
