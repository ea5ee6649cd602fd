#include "audio/dsp/lag_correlation.hpp"

#include <algorithm>
#include <array>

// The four-lane form leans on the compiler taking every function it calls into one built for those processors, which
// it does only when it optimizes; a build for debugging takes the two-lane form, whose results are the same to the bit.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__OPTIMIZE__)
#define ZVX_FOUR_LANES 1
#include <immintrin.h>
#endif

namespace com::zentravox::audio::lag_correlation {
namespace {

// The four-lane vectors are wider than the registers that the platform passes values in, but they only ever pass
// between functions that are all taken into one built for the processors that have them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

/// Two lanes to a vector, as every processor of the platform has them.
struct In_Pairs {
    using Wide_Floats = Floats;
    using Wide_Doubles = Doubles;
    static constexpr std::size_t lanes = lag_correlation::lanes;

    static Wide_Floats load_floats(const float* from) { return load<Floats>(from); }
    static Wide_Doubles load_doubles(const double* from) { return load<Doubles>(from); }
    static Wide_Doubles widen(Wide_Floats values) { return widened(values); }
};

#if ZVX_FOUR_LANES
/// Four lanes to a vector, where the processor has them.
struct In_Fours {
    using Wide_Floats = float __attribute__((vector_size(4 * sizeof(float))));
    using Wide_Doubles = double __attribute__((vector_size(4 * sizeof(double))));
    static constexpr std::size_t lanes = 4;

    [[gnu::target("avx2")]] static Wide_Floats load_floats(const float* from) {
        return reinterpret_cast<Wide_Floats>(_mm_loadu_ps(from));
    }
    [[gnu::target("avx2")]] static Wide_Doubles load_doubles(const double* from) {
        return reinterpret_cast<Wide_Doubles>(_mm256_loadu_pd(from));
    }
    [[gnu::target("avx2")]] static Wide_Doubles widen(Wide_Floats values) {
        return reinterpret_cast<Wide_Doubles>(_mm256_cvtps_pd(reinterpret_cast<__m128>(values)));
    }
};
#endif

/// The sums of `correlate` for the lags that `into` holds, `Vectors` vectors of them, beginning with the lag of
/// `then`'s first sample, whose squares, widened, `then_squares` holds. The lanes hold the lags in falling order, so
/// that the samples that each one compares with lie side by side. However many lanes a vector has, each does what
/// scalar code would do, in the same order, so that the results are the same to the bit.
template <class Lanes, std::size_t Vectors>
void correlate_lags(const float* now, const float* then, const double* then_squares, std::size_t compared,
                    double now_energy, std::span<float, Lanes::lanes * Vectors> into) {
    using Wide_Doubles = typename Lanes::Wide_Doubles;
    std::array<Wide_Doubles, Vectors> products{}, energies{};
    for (std::size_t i = 0; i < compared; ++i) {
#pragma GCC unroll 8
        for (std::size_t vector = 0; vector < Vectors; ++vector) {
            const auto earlier = Lanes::load_floats(then + i + Lanes::lanes * vector);
            products[vector] += Lanes::widen(earlier * now[i]);
            energies[vector] += Lanes::load_doubles(then_squares + i + Lanes::lanes * vector);
        }
    }
    for (std::size_t lag = 0; lag < into.size(); ++lag) {
        const std::size_t lane = into.size() - 1 - lag;
        const double energy = now_energy + energies[lane / Lanes::lanes][lane % Lanes::lanes];
        into[lag] =
            energy > 0 ? static_cast<float>(2 * products[lane / Lanes::lanes][lane % Lanes::lanes] / energy) : 0.0F;
    }
}

template <class Lanes>
void correlate_in(std::span<const float> residual, std::size_t compared, std::size_t first_lag, std::span<float> into) {
    const std::size_t n = residual.size();
    const float* const now = residual.data() + n - compared;
    double now_energy = 0;
    for (std::size_t i = 0; i < compared; ++i) now_energy += now[i] * now[i];
    // Each sample's square counts to the energy of every lag that reaches it, so it is taken once.
    std::array<double, most_samples> squares;
    for (std::size_t i = 0; i < n; ++i) squares[i] = residual[i] * residual[i];

    constexpr std::size_t vectors_at_once = lags_at_once / Lanes::lanes;
    for (std::size_t done = 0; done < into.size();) {
        const auto then = [&](std::size_t lags) { return n - compared - (first_lag + done + lags - 1); };
        if (into.size() - done >= 2 * lags_at_once) {
            const std::size_t from = then(2 * lags_at_once);
            correlate_lags<Lanes, 2 * vectors_at_once>(now, residual.data() + from, squares.data() + from, compared,
                                                       now_energy, into.subspan(done).first<2 * lags_at_once>());
            done += 2 * lags_at_once;
        } else {
            const std::size_t from = then(lags_at_once);
            correlate_lags<Lanes, vectors_at_once>(now, residual.data() + from, squares.data() + from, compared,
                                                   now_energy, into.subspan(done).first<lags_at_once>());
            done += lags_at_once;
        }
    }
}

/// Each takes all that it calls into its own body, so that the lanes' operations are those of its processor.
[[gnu::flatten]] void correlate_in_pairs(std::span<const float> residual, std::size_t compared, std::size_t first_lag,
                                         std::span<float> into) {
    correlate_in<In_Pairs>(residual, compared, first_lag, into);
}

#if ZVX_FOUR_LANES
[[gnu::target("avx2"), gnu::flatten]] void correlate_in_fours(std::span<const float> residual, std::size_t compared,
                                                              std::size_t first_lag, std::span<float> into) {
    correlate_in<In_Fours>(residual, compared, first_lag, into);
}
#endif

#pragma GCC diagnostic pop

} // namespace

void correlate(std::span<const float> residual, std::size_t compared, std::size_t first_lag, std::span<float> into) {
    if (residual.size() > most_samples || compared > residual.size()) {
        std::ranges::fill(into, 0.0F);
        return;
    }
#if ZVX_FOUR_LANES
    static const bool in_fours = __builtin_cpu_supports("avx2");
    if (in_fours) {
        correlate_in_fours(residual, compared, first_lag, into);
        return;
    }
#endif
    correlate_in_pairs(residual, compared, first_lag, into);
}

} // namespace com::zentravox::audio::lag_correlation
