#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace com::zentravox {

/// Address ranges of one family, made disjoint and sorted so that a lookup tests exactly one.
template <class Address>
class Range_Table {
public:
    static constexpr unsigned address_bits = 8 * sizeof(Address);

    struct Range {
        Range(Address address, unsigned prefix_length)
            : mask(prefix_length == 0 ? 0 : all_bits << (address_bits - prefix_length)), network(address & mask) {}

        Address mask;
        Address network;
    };

    Range_Table() : Range_Table(std::vector<Range>{}) {}

    explicit Range_Table(std::vector<Range> ranges) {
        // Two ranges are disjoint or nested, and in this order the outer one comes first.
        std::ranges::sort(ranges, {}, [](const Range& range) { return std::pair(range.network, range.mask); });
        for (const Range& range : ranges) {
            if (!m_ends.empty() && range.network <= m_ends.back()) continue;
            m_ends.push_back(range.network | ~range.mask);
            m_masks.push_back(range.mask);
        }
        m_ends.push_back(all_bits);
    }

    bool contains(Address address) const {
        const auto below = [&](Address end) { return end < address; };
        const bool small = m_ends.size() * sizeof(Address) <= most_bytes_to_scan;
        const auto end = small ? std::ranges::find_if_not(m_ends, below) : std::ranges::partition_point(m_ends, below);
        const auto index = static_cast<std::size_t>(end - m_ends.begin());
        return index < m_masks.size() && ((address ^ *end) & m_masks[index]) == 0;
    }

private:
    static constexpr Address all_bits = ~Address{};
    static constexpr std::size_t most_bytes_to_scan = 256;

    std::vector<Address> m_ends; ///< Ascending; the last is a marker that stops every search.
    std::vector<Address> m_masks;
};

} // namespace com::zentravox
