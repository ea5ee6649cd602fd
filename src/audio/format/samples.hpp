#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace com::zentravox::audio {

/// Inside the audio layer, sound is interleaved signed 16-bit samples at this rate.
inline constexpr int internal_sample_rate = 48000;
inline constexpr int internal_bit_depth = 16;

/// Truncates toward zero and limits to the 16-bit range. NaN is silence.
inline std::int16_t saturate_sample(float value) {
    return std::isnan(value) ? std::int16_t{0} : static_cast<std::int16_t>(std::clamp(value, -32768.0F, 32767.0F));
}

constexpr std::int16_t saturate_sample(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

/// Writes silence into the channels whose bit is clear in the fill mask, in any format of SoundBufferConverter.
void fillChannels(void* buffer, int frames, int channels, std::uint32_t fill_mask, int bit_depth = internal_bit_depth);

} // namespace com::zentravox::audio
