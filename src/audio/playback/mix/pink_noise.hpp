#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace com::zentravox::audio::playback {

/// Pink noise from integer arithmetic: a random bit stream updates one of twelve octaves at each step, and a short
/// filter over the same bits evens out the top of the spectrum.
class pinkint {
public:
    using Block = std::array<std::int16_t, 16>;

    /// Each generator of the process gives other noise.
    pinkint() : pinkint(instance_cnt++) {}
    explicit pinkint(std::uint32_t instance) : m_shift_register(first_seed + instance) {}

    Block generate();

private:
    static constexpr std::uint32_t first_seed = 0x5EEED1F5;
    static constexpr std::uint32_t first_octave_bits = 0x0CCC;
    static inline std::atomic<std::uint32_t> instance_cnt = 0;

    std::int16_t step(std::uint32_t octave);

    std::uint32_t m_shift_register;
    std::uint32_t m_increment_bits = first_octave_bits;
    std::uint32_t m_decrement_bits = first_octave_bits;
    std::uint32_t m_accumulator = 0;
    std::uint8_t m_block_counter = 0;
};

} // namespace com::zentravox::audio::playback
