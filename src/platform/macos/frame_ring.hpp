/*
 * Copies blocks of 16-bit samples into and out of one flat vector at frame positions that the
 * caller need not wrap. Both directions ask `locate` where the block starts and how much of it
 * fits before the end, and continue with the rest at the front.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace com::zentravox::audio {

/// Room for interleaved frames, whose positions wrap around. Its owner keeps the positions, and copies no more than the
/// capacity at a time.
class Frame_Ring {
public:
    Frame_Ring(std::size_t capacity, std::size_t channels) : m_channels(channels), m_samples(capacity * channels) {}

    std::size_t channels() const { return m_channels; }
    std::size_t capacity() const { return m_samples.size() / m_channels; }

    void write(std::uint64_t position, std::span<const std::int16_t> samples) {
        const auto [start, until_wrap] = locate(position, samples.size());
        std::ranges::copy(samples.first(until_wrap), m_samples.data() + start);
        std::ranges::copy(samples.subspan(until_wrap), m_samples.data());
    }

    void read(std::uint64_t position, std::span<std::int16_t> samples) const {
        const auto [start, until_wrap] = locate(position, samples.size());
        std::copy_n(m_samples.data() + start, until_wrap, samples.data());
        std::copy_n(m_samples.data(), samples.size() - until_wrap, samples.data() + until_wrap);
    }

private:
    struct Extent {
        std::size_t start;
        std::size_t until_wrap;
    };

    Extent locate(std::uint64_t position, std::size_t samples) const {
        // With 4096 frames of 2 channels, position 4095 starts at sample 8190, so 6 samples split
        // into 2 there and 4 at the front. Neither the capacity nor the channel count may be zero,
        // as their product is the divisor.
        const std::size_t start = position * m_channels % m_samples.size();
        return {start, std::min(samples, m_samples.size() - start)};
    }

    std::size_t m_channels;
    std::vector<std::int16_t> m_samples;
};

} // namespace com::zentravox::audio
