#pragma once

#include <cstdint>
#include <span>

namespace com::zentravox::audio {

/// Runs of samples from one scale to another, several at a time. Each gives, to the bit, what its scalar form gives
/// sample by sample. The destination is as long as the source.
namespace sample_conversion {

/// 16-bit samples as floats on the same scale.
void widen(std::span<const std::int16_t> from, std::span<float> to);

/// Floats of -1 to 1 to the 16-bit scale: clamp(0 + x, -1, 1) × 32768, so that a negative zero becomes a zero.
void from_unit(std::span<const float> from, std::span<float> to);

/// Floats on the 16-bit scale to -1 to 1: clamp(x, -32768, 32768) / 32768.
void to_unit(std::span<const float> from, std::span<float> to);

/// Each sample times the factor.
void scale(std::span<const float> from, float factor, std::span<float> to);

/// Floats on the 16-bit scale to 16-bit samples, saturated and rounded half away from zero, as `round_to_int16`.
void round(std::span<const float> from, std::span<std::int16_t> to);

} // namespace sample_conversion
} // namespace com::zentravox::audio
