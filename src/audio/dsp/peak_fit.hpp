#pragma once

#include <cstddef>
#include <span>

namespace com::zentravox::audio {

/// The top of the highest correlation among some lags, read between whole lags.
struct Fitted_Peak {
    std::size_t lag; ///< The whole lag of the highest correlation.
    float period;    ///< Where the top lies, between the first and the last lag searched.
    float height;    ///< The correlation there, at most 1.
};

/// Finds the highest of `correlations` from lag `first` to lag `last` and tops it with the parabola through it and its
/// neighbours. Where a neighbour outside the lags searched is higher, the peak lies beyond them, and the highest within
/// is taken as it stands.
/// @param correlations  One a lag, from lag 0; the lags `first` - 1 to `last` + 1 are read, and `first` is at least 1.
Fitted_Peak fit_peak(std::span<const float> correlations, std::size_t first, std::size_t last);

} // namespace com::zentravox::audio
