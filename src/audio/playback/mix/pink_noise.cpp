#include "audio/playback/mix/pink_noise.hpp"

#include <bit>

namespace com::zentravox::audio::playback {
namespace {

constexpr std::uint32_t feedback_taps = 0x46000001;
constexpr std::uint32_t highest_octave = 0x800;
constexpr std::uint32_t highest_slow_octave = 0x80; // This one and those below change once in a block at most.

constexpr int filter_bits = 6;
using Filter_Table = std::array<std::int32_t, 1 << filter_bits>;

// The filter's answers to the newest six bits and to the six before them.
// clang-format off
constexpr Filter_Table pfira{
    -2839, 2036, -2173, 2702, -2830, 2045, -2164, 2711,  -2735, 2141, -2069, 2807, -2726, 2150, -2060, 2816,
    -2846, 2030, -2180, 2696, -2837, 2039, -2171, 2705,  -2741, 2134, -2075, 2800, -2732, 2143, -2066, 2809,
    -2809, 2066, -2143, 2732, -2800, 2075, -2134, 2741,  -2705, 2171, -2039, 2837, -2696, 2180, -2030, 2846,
    -2816, 2060, -2150, 2726, -2807, 2069, -2141, 2735,  -2711, 2164, -2045, 2830, -2702, 2173, -2036, 2839,
};
constexpr Filter_Table pfirb{
    -14, -7,  4, 11, -20, -13, -2,  4,  -11, -3,  7, 14, -17, -10,  0,  8,
    -16, -9,  2,  9, -22, -15, -4,  2,  -13, -5,  5, 12, -19, -12, -1,  6,
     -6,  1, 12, 19, -12,  -5,  5, 13,   -2,  4, 15, 22,  -9,  -2,  9, 16,
     -8,  0, 10, 17, -14,  -7,  3, 11,   -4,  2, 13, 20, -11,  -4,  7, 14,
};
// clang-format on

/// The slow octave whose turn it is in a block; none in block 0.
constexpr std::uint32_t pnmask(std::uint8_t block) {
    return highest_slow_octave >> std::countr_zero(block);
}

} // namespace

pinkint::Block pinkint::generate() {
    Block block;
    block[0] = step(pnmask(m_block_counter++));
    for (unsigned i = 1; i < block.size(); ++i) block[i] = step(highest_octave >> std::countr_zero(i));
    return block;
}

std::int16_t pinkint::step(std::uint32_t octave) {
    const bool random_bit = m_shift_register >> 31;
    m_decrement_bits = (m_decrement_bits & ~octave) | (m_increment_bits & octave);
    if (random_bit) m_increment_bits ^= octave;
    m_accumulator += m_increment_bits - m_decrement_bits;
    m_shift_register = m_shift_register << 1 ^ (random_bit ? feedback_taps : 0);
    return static_cast<std::int16_t>(m_accumulator + pfira[m_shift_register % pfira.size()] +
                                     pfirb[(m_shift_register >> filter_bits) % pfirb.size()]);
}

} // namespace com::zentravox::audio::playback
