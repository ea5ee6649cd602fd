#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace com::zentravox::audio {

/// Passes a block through a second-order high-pass (Butterworth) at `hertz` for sound at `rate`: at twice that
/// frequency it takes 0.3 dB, below it 12 dB an octave.
/// @param state     The filter's last two samples in and out, kept from one block to the next; all 0 to begin with.
/// @param filtered  Where the block comes out, as long as the block, or empty where only its power is wanted.
/// @return The mean power of what comes out.
float high_pass(std::span<const float> block, double hertz, std::size_t rate, std::array<float, 4>& state,
                std::span<float> filtered = {});

/// Of a block, the sum of its samples' squares and that of its samples, as `std::inner_product` and `std::accumulate`
/// take them, and the mean power of what `high_pass` leaves of it.
struct Sums_And_High_Pass {
    double squares;
    double samples;
    float above;
};

/// Takes the sums in the same pass as the filter, whose each sample waits on the one before, which leaves the
/// processor time for them.
Sums_And_High_Pass sums_and_high_pass(std::span<const float> block, double hertz, std::size_t rate,
                                      std::array<float, 4>& state);

} // namespace com::zentravox::audio
