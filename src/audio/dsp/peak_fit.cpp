#include "audio/dsp/peak_fit.hpp"

#include <algorithm>

namespace com::zentravox::audio {

Fitted_Peak fit_peak(std::span<const float> correlations, std::size_t first, std::size_t last) {
    const auto peak = std::max_element(correlations.begin() + first, correlations.begin() + last + 1);
    const auto lag = static_cast<std::size_t>(peak - correlations.begin());
    const float before = peak[-1], at = peak[0], after = peak[1];
    const float curvature = before - 2 * at + after;
    // A period is rarely a whole number of samples. Where both neighbours are lower, the parabola's top lies within
    // half a lag of the peak and above it by at most an eighth of their difference.
    if (before > at || after > at || curvature >= 0) return {lag, static_cast<float>(lag), std::min(at, 1.0F)};
    const float offset = (before - after) / (2 * curvature);
    const float height = at - (before - after) * (before - after) / (8 * curvature);
    const float period =
        std::clamp(static_cast<float>(lag) + offset, static_cast<float>(first), static_cast<float>(last));
    return {lag, period, std::min(height, 1.0F)};
}

} // namespace com::zentravox::audio
