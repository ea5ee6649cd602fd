#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

/// How alike a sound is to itself some lags before, taken several lags at a time in lanes of vector registers.
namespace com::zentravox::audio::lag_correlation {

/// Pairs of lanes. Each lane does what scalar code would do, in the same order, so that the results are the same to
/// the bit.
using Floats = float __attribute__((vector_size(2 * sizeof(float))));
using Doubles = double __attribute__((vector_size(2 * sizeof(double))));
constexpr std::size_t lanes = 2;

template <class Vector, class Value>
Vector load(const Value* from) {
    Vector loaded;
    std::memcpy(&loaded, from, sizeof loaded);
    return loaded;
}

inline Doubles widened(Floats values) {
    return __builtin_convertvector(values, Doubles);
}

/// The fewest lags that `correlate` takes at once; it takes twice as many while it can.
constexpr std::size_t lags_at_once = 2 * lanes;

constexpr std::size_t whole_groups_of_lags(std::size_t lags) {
    return (lags + lags_at_once - 1) / lags_at_once * lags_at_once;
}

/// How alike the last `compared` samples are to those `lag` before them, in shape and in strength, at each lag from
/// `first_lag` on: 1 where they repeat them. Where a sound starts after silence it is measured against little, and so
/// does not seem to repeat. `into` holds whole groups of lags.
void correlate(std::span<const float> residual, std::size_t compared, std::size_t first_lag, std::span<float> into);

/// The longest residual that `correlate` takes; it finds nothing alike in a longer one.
constexpr std::size_t most_samples = 512;

} // namespace com::zentravox::audio::lag_correlation
