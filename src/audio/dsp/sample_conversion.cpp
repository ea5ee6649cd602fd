/*
 * Changes runs of samples between 16-bit integers, floats on the 16-bit scale and floats of -1 to
 * 1. Each public function hands `convert` two forms of the same sum: the vector form takes whole
 * groups of four from the start, and the scalar form takes the up to three samples left over.
 * Nothing is kept between calls.
 */
#include "audio/dsp/sample_conversion.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "audio/dsp/block_format.hpp"

namespace com::zentravox::audio::sample_conversion {
namespace {

constexpr std::size_t lanes = 4;
using Floats = float __attribute__((vector_size(lanes * sizeof(float))));
using Integers = std::int32_t __attribute__((vector_size(lanes * sizeof(std::int32_t))));
using Shorts = std::int16_t __attribute__((vector_size(lanes * sizeof(std::int16_t))));

// Copied byte by byte, as a run of samples may start where a whole vector would not be aligned.
template <class Vector, class Sample>
Vector load(const Sample* from) {
    Vector loaded;
    std::memcpy(&loaded, from, sizeof loaded);
    return loaded;
}

template <class Vector, class Sample>
void store(Vector vector, Sample* to) {
    std::memcpy(to, &vector, sizeof vector);
}

/// As std::clamp does it, lane by lane.
Floats clamped(Floats values, float lowest, float highest) {
    // Each comparison picks lane by lane. A NaN fails both and comes through unchanged, as it does
    // in std::clamp.
    const Floats raised = values < lowest ? Floats{} + lowest : values;
    return highest < raised ? Floats{} + highest : raised;
}

/// Runs `vector` over the whole groups of lanes and `scalar` over the rest.
template <class From, class To>
void convert(std::span<const From> from, std::span<To> to, auto vector, auto scalar) {
    std::size_t i = 0;
    // Of 10 samples, the groups at 0 and 4 go through `vector`, and samples 8 and 9 through
    // `scalar`. An empty run enters neither loop.
    for (; i + lanes <= from.size(); i += lanes) vector(&from[i], &to[i]);
    for (; i < from.size(); ++i) to[i] = scalar(from[i]);
}

constexpr float scalar_from_unit(float value) {
    // An input of 1 gives 32768, one more than a 16-bit sample holds, so `round` has to limit it
    // again.
    return std::clamp(0.0F + value, -1.0F, 1.0F) * int16_full_scale;
}

constexpr float scalar_to_unit(float value) {
    return std::clamp(value, -int16_full_scale, int16_full_scale) / int16_full_scale;
}

} // namespace

void widen(std::span<const std::int16_t> from, std::span<float> to) {
    convert(
        from, to,
        [](const std::int16_t* in, float* out) {
            // Widened to 32-bit integers first, then to floats, which hold every 16-bit value
            // exactly.
            store(__builtin_convertvector(__builtin_convertvector(load<Shorts>(in), Integers), Floats), out);
        },
        [](std::int16_t sample) { return static_cast<float>(sample); });
}

void from_unit(std::span<const float> from, std::span<float> to) {
    convert(
        from, to,
        [](const float* in, float* out) {
            store(clamped(Floats{} + load<Floats>(in), -1.0F, 1.0F) * int16_full_scale, out);
        },
        scalar_from_unit);
}

void to_unit(std::span<const float> from, std::span<float> to) {
    convert(
        from, to,
        [](const float* in, float* out) {
            // Exact, as the scale is a power of two.
            store(clamped(load<Floats>(in), -int16_full_scale, int16_full_scale) * (1 / int16_full_scale), out);
        },
        scalar_to_unit);
}

// Nothing is clamped here: a factor above 1 may carry samples past full scale.
void scale(std::span<const float> from, float factor, std::span<float> to) {
    convert(
        from, to, [factor](const float* in, float* out) { store(load<Floats>(in) * factor, out); },
        [factor](float sample) { return sample * factor; });
}

void round(std::span<const float> from, std::span<std::int16_t> to) {
    convert(
        from, to,
        [](const float* in, std::int16_t* out) {
            // The upper limit is 32767, so that adding the half gives 32767.5, which still
            // truncates to a value that fits 16 bits.
            const Floats limited = clamped(load<Floats>(in), -int16_full_scale, int16_full_scale - 1);
            // A half with the sign of the sample: only a negative zero gets another, and it truncates to 0 all the
            // same.
            const Integers sign = std::bit_cast<Integers>(limited) & std::numeric_limits<std::int32_t>::min();
            // The conversion to integers truncates towards zero, so the half must point away from
            // it: -2.5 becomes -3.0 and gives -3, while 2.4 becomes 2.9 and gives 2.
            const Floats rounded = limited + std::bit_cast<Floats>(std::bit_cast<Integers>(Floats{} + 0.5F) | sign);
            store(__builtin_convertvector(__builtin_convertvector(rounded, Integers), Shorts), out);
        },
        round_to_int16);
}

} // namespace com::zentravox::audio::sample_conversion
