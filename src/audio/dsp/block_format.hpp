#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace com::zentravox::audio {

/// Voice is processed in blocks of 10 ms.
inline constexpr std::uint32_t blocks_per_second = 100;

/// The rate and the length of a block once it has been through the audio processing.
inline constexpr std::uint32_t processing_rate = 48000;
inline constexpr std::size_t processing_frames = processing_rate / blocks_per_second;

/// The frames of one block. At a rate like 22050 Hz a block is a little shorter than 10 ms.
constexpr std::size_t block_frames(std::uint32_t rate) {
    return rate / blocks_per_second;
}

/// Whether the audio-processing library can work at this rate. Outside this range it may abort.
constexpr bool is_processable_rate(std::uint32_t rate) {
    return rate >= 8000 && rate <= 384000;
}

/// The 16-bit scale's counterpart of the float sample 1.0.
inline constexpr float int16_full_scale = 32768.0F;

/// Saturates a sample on the 16-bit scale and rounds it half away from zero.
constexpr std::int16_t round_to_int16(float sample) {
    const float limited = std::clamp(sample, -int16_full_scale, int16_full_scale - 1);
    return static_cast<std::int16_t>(limited + (limited < 0 ? -0.5F : 0.5F));
}

} // namespace com::zentravox::audio
