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

} // namespace com::zentravox::audio
