#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "common/packet/wire_format.hpp"

namespace com::zentravox {

/// Counts the packets of one direction without a lock, until somebody collects the counts.
class Traffic_Tally {
public:
    void add(Packet_Type type, std::uint64_t bytes, std::uint64_t packets = 1) {
        m_counts[index_of(type)].bytes.fetch_add(bytes, std::memory_order_relaxed);
        m_counts[index_of(type)].packets.fetch_add(packets, std::memory_order_relaxed);
    }

    /// Calls `collector(type, bytes, packets)` for each type, and starts again from 0.
    template <class Collector>
    void collect(Collector collector) {
        for (std::size_t type = 0; type < m_counts.size(); ++type) {
            collector(static_cast<Packet_Type>(type), m_counts[type].bytes.exchange(0),
                      m_counts[type].packets.exchange(0));
        }
    }

private:
    struct Count {
        std::atomic<std::uint64_t> bytes = 0;
        std::atomic<std::uint64_t> packets = 0;
    };

    std::array<Count, packet_type_count> m_counts;
};

} // namespace com::zentravox
