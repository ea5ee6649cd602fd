#include "common/net/traffic_statistics.hpp"

#include <cmath>
#include <limits>

namespace com::zentravox {

namespace {

std::size_t category_of(Packet_Type type) {
    if (is_voice_packet_type(type)) return index_of(Traffic_Category::speech);
    if (type == Packet_Type::PING || type == Packet_Type::PONG) return index_of(Traffic_Category::keepalive);
    return index_of(Traffic_Category::control);
}

bool includes(Traffic_Category category, std::size_t counted) {
    return category == Traffic_Category::total || index_of(category) == counted;
}

void move_average(float& loss, bool lost, std::int64_t packets) {
    constexpr double share_kept = 0.995;
    const double kept = packets == 1 ? share_kept : std::pow(share_kept, packets);
    loss = static_cast<float>(static_cast<double>(loss) * kept + (lost ? 1 - kept : 0));
    // Left alone it would end as a denormal number, which never reaches 0 and is slow to multiply.
    if (loss < std::numeric_limits<float>::min()) loss = 0;
}

} // namespace

Traffic_Statistics::Traffic_Statistics(std::uint64_t now)
    : m_BandwidthCalculator{{{last_minute, now}, {last_minute, now}, {last_minute, now}}} {}

void Traffic_Statistics::count_sent(Packet_Type type, std::uint64_t bytes, std::uint64_t packets) {
    Traffic_Counters& counters = m_counters[category_of(type)];
    counters.packets_sent += packets;
    counters.bytes_sent += bytes;
}

void Traffic_Statistics::count_received(Packet_Type type, std::uint64_t bytes, std::uint64_t packets) {
    Traffic_Counters& counters = m_counters[category_of(type)];
    counters.packets_received += packets;
    counters.bytes_received += bytes;
}

void Traffic_Statistics::count_fate(Packet_Type type, bool lost, std::int64_t packets) {
    move_average(m_PacketLoss[category_of(type)], lost, packets);
    move_average(m_PacketLoss[index_of(Traffic_Category::total)], lost, packets);
}

void Traffic_Statistics::sample_bandwidth(std::uint64_t now) {
    for (std::size_t i = 0; i < counted_categories; ++i) {
        m_BandwidthCalculator[i].updateBandwidthCalculation(now, m_counters[i].bytes_received,
                                                            m_counters[i].bytes_sent);
    }
}

Traffic_Counters Traffic_Statistics::counters(Traffic_Category category) const {
    Traffic_Counters sum;
    for (std::size_t i = 0; i < counted_categories; ++i) {
        if (!includes(category, i)) continue;
        sum.packets_sent += m_counters[i].packets_sent;
        sum.bytes_sent += m_counters[i].bytes_sent;
        sum.packets_received += m_counters[i].packets_received;
        sum.bytes_received += m_counters[i].bytes_received;
    }
    return sum;
}

Bandwidth Traffic_Statistics::bandwidth(Traffic_Category category, std::uint32_t span) const {
    Bandwidth sum;
    for (std::size_t i = 0; i < counted_categories; ++i) {
        if (!includes(category, i)) continue;
        sum.incoming += static_cast<std::uint64_t>(m_BandwidthCalculator[i].getIncomingBandwidthUsage(span));
        sum.outgoing += static_cast<std::uint64_t>(m_BandwidthCalculator[i].getOutgoingBandwidthUsage(span));
    }
    return sum;
}

} // namespace com::zentravox
