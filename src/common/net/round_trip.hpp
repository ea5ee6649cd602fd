#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace com::zentravox {

/// Measures a connection's round-trip time by its pings, and derives the resend interval. Times are milliseconds.
class Round_Trip {
public:
    void pingAddPacket(std::uint16_t id, std::uint64_t now);
    /// Answers that come together, for pings sent apart, waited in one queue, which is gone once they are through:
    /// of them only the youngest ping's round trip counts.
    void pongProcessPacket(std::uint16_t id, std::uint64_t now);

    /// Gives up the pings that have waited for 10 s.
    void pingCheck(std::uint64_t now);

    /// The pings given up since the last answered one.
    std::uint32_t getPingInRowFailed() const { return m_PingInRowFailed; }

    /// Whether there are enough samples for the two figures to mean something.
    bool has_ping() const { return m_PingDataCount > 5; }
    int ping() const { return m_Ping; }
    float deviation() const { return m_PingDeviation; }

    /// How long to wait for the acknowledgement of a packet that has been resent `tries` times.
    std::uint64_t getSuggestedResendTime(std::uint32_t tries) const;

private:
    static constexpr std::size_t MAXPINGS = 20;

    struct Pending_Ping {
        std::uint16_t id;
        std::uint64_t sent;
    };

    void updatePingStatistics(std::uint16_t sample);
    /// Of an answer that came together with the latest, takes the shorter round trip for the latest sample.
    void keep_youngest(std::uint16_t sample, std::uint64_t sent, std::uint64_t now);
    void recompute();

    /// The ping of the latest sample, and when its answer came.
    struct Answered_Ping {
        std::uint64_t sent;
        std::uint64_t answered;
    };

    std::vector<Pending_Ping> m_PendingPings; ///< Oldest first.
    std::uint32_t m_PingInRowFailed = 0;
    std::array<std::uint16_t, MAXPINGS> m_PingData{}; ///< A ring of the latest samples.
    std::uint64_t m_PingDataCount = 0;                ///< All samples ever taken.
    int m_Ping = 0;
    float m_PingDeviation = 0;
    std::optional<Answered_Ping> m_latest;
};

} // namespace com::zentravox
