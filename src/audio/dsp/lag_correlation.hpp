#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

/// How alike a sound is to itself some lags before, taken two lags at a time in lanes of vector registers.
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

/// The sums of `correlate` for the 2 × `Pairs` lags that `into` holds, beginning with the lag of `then`'s first sample,
/// whose squares, widened, `then_squares` holds. The lanes hold the lags in falling order, so that the samples that
/// each one compares with lie side by side.
template <std::size_t Pairs>
void correlate_lags(const float* now, const float* then, const double* then_squares, std::size_t compared,
                    double now_energy, std::span<float, 2 * Pairs> into) {
    std::array<Doubles, Pairs> products{}, energies{};
    for (std::size_t i = 0; i < compared; ++i) {
#pragma GCC unroll 8
        for (std::size_t pair = 0; pair < Pairs; ++pair) {
            const auto earlier = load<Floats>(then + i + lanes * pair);
            products[pair] += widened(earlier * now[i]);
            energies[pair] += load<Doubles>(then_squares + i + lanes * pair);
        }
    }
    for (std::size_t lag = 0; lag < into.size(); ++lag) {
        const std::size_t lane = into.size() - 1 - lag;
        const double energy = now_energy + energies[lane / lanes][lane % lanes];
        into[lag] = energy > 0 ? static_cast<float>(2 * products[lane / lanes][lane % lanes] / energy) : 0.0F;
    }
}

/// How alike the last `compared` samples are to those `lag` before them, in shape and in strength, at each lag from
/// `first_lag` on: 1 where they repeat them. Where a sound starts after silence it is measured against little, and so
/// does not seem to repeat. `into` holds whole groups of lags.
template <std::size_t N>
void correlate(const std::array<float, N>& residual, std::size_t compared, std::size_t first_lag,
               std::span<float> into) {
    const float* const now = residual.data() + N - compared;
    double now_energy = 0;
    for (std::size_t i = 0; i < compared; ++i) now_energy += now[i] * now[i];
    // Each sample's square counts to the energy of every lag that reaches it, so it is taken once.
    std::array<double, N> squares;
    for (std::size_t i = 0; i < N; ++i) squares[i] = residual[i] * residual[i];

    for (std::size_t done = 0; done < into.size();) {
        const auto then = [&](std::size_t lags) { return N - compared - (first_lag + done + lags - 1); };
        if (into.size() - done >= 2 * lags_at_once) {
            const std::size_t from = then(2 * lags_at_once);
            correlate_lags<lags_at_once>(now, residual.data() + from, squares.data() + from, compared, now_energy,
                                         into.subspan(done).first<2 * lags_at_once>());
            done += 2 * lags_at_once;
        } else {
            const std::size_t from = then(lags_at_once);
            correlate_lags<lags_at_once / 2>(now, residual.data() + from, squares.data() + from, compared, now_energy,
                                             into.subspan(done).first<lags_at_once>());
            done += lags_at_once;
        }
    }
}

} // namespace com::zentravox::audio::lag_correlation
