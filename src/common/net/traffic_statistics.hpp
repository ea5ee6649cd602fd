#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bandwidth/bandwidth_history.hpp"
#include "common/packet/wire_format.hpp"

namespace com::zentravox {

/// In the order of the connection properties. `total` stands for the three others together.
enum class Traffic_Category : std::uint8_t { speech, keepalive, control, total };

inline constexpr std::array traffic_categories{Traffic_Category::speech, Traffic_Category::keepalive,
                                               Traffic_Category::control, Traffic_Category::total};

constexpr std::size_t index_of(Traffic_Category category) {
    return static_cast<std::size_t>(category);
}

/// How the names of a category's properties end.
constexpr std::string_view suffix_of(Traffic_Category category) {
    constexpr std::array<std::string_view, 4> suffixes{"_speech", "_keepalive", "_control", "_total"};
    return suffixes[index_of(category)];
}

/// A share of lost packets for each category.
using Packet_Loss = std::array<float, traffic_categories.size()>;

struct Traffic_Counters {
    std::uint64_t packets_sent = 0;
    std::uint64_t bytes_sent = 0;
    std::uint64_t packets_received = 0;
    std::uint64_t bytes_received = 0;
};

/// Bytes per second.
struct Bandwidth {
    std::uint64_t incoming = 0;
    std::uint64_t outgoing = 0;
};

/// What one side measures of a connection's traffic.
class Traffic_Statistics {
public:
    /// The spans of a rate, in samples.
    static constexpr std::uint32_t last_second = 1;
    static constexpr std::uint32_t last_minute = 60;

    explicit Traffic_Statistics(std::uint64_t now);

    void count_sent(Packet_Type type, std::uint64_t bytes, std::uint64_t packets);
    void count_received(Packet_Type type, std::uint64_t bytes, std::uint64_t packets);

    /// Moves the loss figures by packets that shared one fate.
    void count_fate(Packet_Type type, bool lost, std::int64_t packets);

    void sample_bandwidth(std::uint64_t now);

    Traffic_Counters counters(Traffic_Category category) const;
    Bandwidth bandwidth(Traffic_Category category, std::uint32_t span) const;
    const Packet_Loss& loss() const { return m_PacketLoss; }

private:
    static constexpr std::size_t counted_categories = index_of(Traffic_Category::total);

    std::array<Traffic_Counters, counted_categories> m_counters;
    Packet_Loss m_PacketLoss{};
    std::array<BandwidthCalculator, counted_categories> m_BandwidthCalculator;
};

} // namespace com::zentravox
