#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <utility>

#include "audio/dsp/lag_correlation.hpp"
#include "audio/dsp/peak_fit.hpp"

namespace com::zentravox::audio {
namespace {

using lag_correlation::correlate;
using lag_correlation::whole_groups_of_lags;

/// Voices are pitched between 40 and 400 Hz, and few below 60 Hz; the deepest fall below 51 Hz only as a sentence ends.
/// The periods longer than 60 Hz's give the chance peaks of a key's click more room, and those longer than 51 Hz's
/// the multiples of a motor's period too, so they count 0.05 less, and those 0.05 less again.
constexpr std::size_t shortest_period = Voice_Detector::analysis_rate / 400;
constexpr std::size_t deep_periods_from = Voice_Detector::analysis_rate / 60 + 2;
constexpr float deep_period_handicap = 0.05F;
constexpr std::size_t deepest_periods_from = Voice_Detector::analysis_rate / 51 + 2;

/// A correlation this high within half the shortest period belongs to a single sine, a tone or a narrow band: pulses
/// decorrelate within a few samples.
/// A voice's period moves little from one block to the next, while the chance peaks of noise land anywhere. A peak
/// within a sixteenth of the period of a voiced block counts 0.12 more, so that a short vowel in noise stays voice as
/// long as it lasts; it takes a peak of 0.44 to begin such a run, a little more than voice alone.
constexpr float continued_bonus = 0.12F;
constexpr std::size_t continued_share = 16;
constexpr float first_voiced_correlation = 0.44F;

constexpr float single_sine_correlation = 0.6F;

/// A period that repeats as well, or nearly, at a whole fraction of itself is a multiple of the sound's own.
constexpr float fundamental_share = 0.8F;

/// A sound that rises at once 40 dB out of a room's noise, as a fan switched on in an office does, leaves that noise as
/// far below it as quiet: its first 30 ms are mostly the noise before it, and what they repeat is only its onset, whose
/// envelope may climb as a formant does. So its first block, as one after quiet, begins no voice.
constexpr double risen_out_of_the_room_share = 1e4;

/// Where nearly all of the periodic sound is new even against what has sounded in the last half second, as where a
/// voice begins in steady noise, the period counts up to 0.2 higher. The chance peaks of noise are seldom as new, and
/// until the floor has heard a second of sound everything is new to it, so nothing counts higher before.
constexpr float novelty_bonus_from = 0.7F;
constexpr float novelty_bonus_full = 0.9F;
constexpr float most_novelty_bonus = 0.2F;
/// Where a voice begins over a noise, only its partials are new, and the noise goes on between them; where a noise
/// begins, it is new between the partials of whatever period its chance peaks are read at, as at them.
constexpr float new_between_share = 0.6F;

float novelty_bonus(float novelty) {
    return most_novelty_bonus *
           std::clamp((novelty - novelty_bonus_from) / (novelty_bonus_full - novelty_bonus_from), 0.0F, 1.0F);
}

struct Peak {
    float height;
    float own_height; ///< Without the novelty bonus.
    std::size_t lag;
    float novelty;
    float unbeaten_novelty;
    float fundamental; ///< In samples, the shortest period of which the peak's is a whole multiple.
    float in_one_high_partial;
    float bonus;           ///< The whole novelty bonus that the peak's period would earn.
    float lasting_novelty; ///< Above what has sounded in the last half second, though it paused.
};

/// The shortest whole fraction of the period that repeats at least `fundamental_share` as well as the period itself.
template <std::size_t N>
float fundamental_of(const std::array<float, N>& correlations, const Fitted_Peak& peak) {
    float fundamental = peak.period;
    for (std::size_t parts = 2; peak.period >= static_cast<float>(parts * shortest_period); ++parts) {
        const float part = peak.period / static_cast<float>(parts);
        const auto near = static_cast<std::size_t>(std::lround(part));
        const float there = std::max({correlations[near - 1], correlations[near], correlations[near + 1]});
        if (there >= fundamental_share * peak.height) fundamental = part;
    }
    return fundamental;
}

/// As std::round, for a ratio of 1 and more, without a call into the library: the ratios of two periods lie far below
/// 2^23, where a float may still have a fraction, and the rest is left to std::round.
float round_ratio(float ratio) {
    constexpr float fractions_end = 8388608;
    if (!(ratio < fractions_end)) return std::round(ratio);
    // Both are exact: the cast truncates, and the whole part lies within a factor 2 of the ratio.
    const auto whole = static_cast<float>(static_cast<std::int32_t>(ratio));
    return ratio - whole >= 0.5F ? whole + 1 : whole;
}

} // namespace

bool Voice_Detector::same_pitch(float one, float other, float share) {
    if (one <= 0 || other <= 0) return false;
    const float ratio = std::max(one, other) / std::min(one, other);
    return std::abs(ratio / round_ratio(ratio) - 1) <= share;
}

float Voice_Detector::no_period() {
    m_own_strength = 0;
    m_voiced_period = 0;
    m_novelty = 0;
    m_unbeaten_novelty = 0;
    m_in_one_high_partial = 0;
    m_whole_bonus = 0;
    m_lasting_novelty = 0;
    m_pitch = 0;
    m_repeat = Repeat::going_on;
    return 0;
}

float Voice_Detector::periodicity() {
    const auto latest = std::span(m_sound).last<window>();
    const double power = std::inner_product(latest.begin(), latest.end(), latest.begin(), 0.0) / window;
    m_after_quiet =
        std::exchange(m_quiet, power < quietest_power) || power > risen_out_of_the_room_share * m_power_before;
    m_power_before = power;
    m_voice_shaped = false;
    m_like_a_burst = false;
    m_only_its_click_stood_out = false;
    m_like_a_breath = false;
    m_like_a_short_breath = false;
    m_envelope_heard = false;
    m_single_sine = false;
    if (m_quiet || dies_away()) return no_period();
    std::array<float, whole_groups_of_lags(shortest_period / 2)> short_lags{};
    correlate(m_residual, compared, 1, short_lags);
    for (std::size_t lag = 1; lag <= shortest_period / 2; ++lag) {
        if (std::abs(short_lags[lag - 1]) >= single_sine_correlation) {
            m_single_sine = true;
            return no_period();
        }
    }
    // The peak's neighbours are needed too, one lag either side.
    constexpr std::size_t first_lag = shortest_period - 1, last_lag = longest_period + 1;
    constexpr std::size_t searched = whole_groups_of_lags(last_lag - first_lag + 1);
    static_assert(first_lag + searched - 1 <= residual_length - compared, "the lags reach before the residual");
    static_assert(residual_length <= lag_correlation::most_samples);
    std::array<float, first_lag + searched> correlations{};
    correlate(m_residual, compared, first_lag, std::span(correlations).subspan(first_lag));
    for (std::size_t lag = deep_periods_from; lag < correlations.size(); ++lag)
        correlations[lag] -= deep_period_handicap;
    for (std::size_t lag = deepest_periods_from; lag < correlations.size(); ++lag)
        correlations[lag] -= deep_period_handicap;
    // What the share learns of the sound's shape, it learns of a blow's burst too.
    const Bonus_Share share = m_floor.has_settled() ? novelty_bonus_share(power) : Bonus_Share{0, 0};
    const bool struck = struck_in_a_burst();
    const Bonus_Share bonus_share = struck ? Bonus_Share{0, 0} : share;
    const float continuing = struck ? 0.0F : continued_bonus;
    const auto top = [&](std::size_t from, std::size_t to) {
        const Fitted_Peak peak = fit_peak(correlations, from, to);
        const Tonal_Floor::Novelty novelty = m_floor.novelty(peak.period);
        const float bonus = novelty.in_one_high_partial < whistle_share ? novelty_bonus(novelty.lasting) : 0.0F;
        const float fundamental = fundamental_of(correlations, peak);
        const float shared = bonus > 0 && m_floor.new_between_partials(fundamental) >= new_between_share
                                 ? bonus_share.new_all_over
                                 : bonus_share.share;
        return Peak{peak.height + shared * bonus,
                    peak.height,
                    peak.lag,
                    novelty.recent,
                    novelty.recent_unbeaten,
                    fundamental,
                    novelty.in_one_high_partial,
                    struck ? 0.0F : bonus,
                    novelty.lasting};
    };
    const Peak best = top(shortest_period, longest_period);
    if (m_voiced_period != 0) {
        const std::size_t reach = m_voiced_period / continued_share + 1;
        const Peak near =
            top(std::max(shortest_period, m_voiced_period - reach), std::min(longest_period, m_voiced_period + reach));
        if (near.height + continuing >= best.height) {
            const float continued = near.height + continuing;
            m_own_strength = near.own_height + continuing;
            m_voiced_period = continued >= voiced_correlation ? near.lag : 0;
            m_novelty = near.novelty;
            m_unbeaten_novelty = near.unbeaten_novelty;
            m_in_one_high_partial = near.in_one_high_partial;
            m_whole_bonus = near.bonus;
            m_lasting_novelty = near.lasting_novelty;
            m_pitch = near.fundamental;
            m_repeat = latest_repeat(near.lag);
            return continued;
        }
    }
    m_own_strength = best.own_height;
    m_voiced_period = best.height >= first_voiced_correlation ? best.lag : 0;
    m_novelty = best.novelty;
    m_unbeaten_novelty = best.unbeaten_novelty;
    m_in_one_high_partial = best.in_one_high_partial;
    m_whole_bonus = best.bonus;
    m_lasting_novelty = best.lasting_novelty;
    m_pitch = best.fundamental;
    m_repeat = latest_repeat(best.lag);
    return best.height;
}

} // namespace com::zentravox::audio
