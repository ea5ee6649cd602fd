/*
 * Compares the spectrum in m_power with several memories of earlier sound and answers in shares,
 * leaving the floor unchanged. Measures of power count what a band has beyond standing_out times
 * its memory, and nothing for a band below that; the two share_of_ methods only ask whether a band
 * is past that bar. The partials of a period lie window / period bands apart, and the bands within
 * partial_reach of one belong to it. Voice_Detector has the floor hear a block before it asks for
 * the block's novelty.
 */
#include "audio/dsp/tonal_floor.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

// What is new in a block against what the floor has learnt: at the partials of a period, between them, and over the
// whole band.

namespace com::zentravox::audio {

// Of all the power that stands out in the band, the share that lies at this period's partials: 1
// where nothing stands out, 0 without a period.
float Tonal_Floor::share_new_at(float period) const {
    if (period <= 0) return 0;
    const float spacing = static_cast<float>(window) / period;
    std::array<float, bands> standing_out_above{};
    double above = 0, at_the_partials = 0;
    for (std::size_t k = 0; k < bands; ++k) {
        standing_out_above[k] = std::max(0.0F, m_power[k] - standing_out * std::max(m_recent[k], m_tune[k]));
        above += standing_out_above[k];
    }
    // The extra 1 leaves room for rounding up: a partial at 20.6 is centred on band 21, and its
    // upper edge must still lie below bands.
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k)
            at_the_partials += standing_out_above[k];
    }
    return above > 0 ? static_cast<float>(at_the_partials / above) : 1.0F;
}

float Tonal_Floor::novelty_off_the_tune(float period) const {
    if (period <= 0) return 0;
    const float spacing = static_cast<float>(window) / period;
    double power = 0, above_recent = 0;
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) {
            // A band that the tune holds leaves both sums, so the share is of the remaining power
            // alone, and 0 if none remains.
            if (m_tune[k] > 0) continue;
            power += m_power[k];
            above_recent += std::max(0.0F, m_power[k] - standing_out * m_recent[k]);
        }
    }
    return power > 0 ? static_cast<float>(above_recent / power) : 0.0F;
}

Tonal_Floor::Novelty Tonal_Floor::novelty(float period) const {
    if (period <= 0) return {};
    const float spacing = static_cast<float>(window) / period;
    double power = 0, above_recent = 0, above_recent_unbeaten = 0, above_lasting = 0, above_in_a_whistle = 0;
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        double above_in_this = 0;
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) {
            const float still_remembered = std::max(still_note_at(k), m_tune[k]);
            const float remembered = std::max(still_remembered, beats(k) ? m_crest[k] : 0.0F);
            power += m_power[k];
            above_recent += std::max(0.0F, m_power[k] - standing_out * std::max(m_recent[k], remembered));
            // Without the crests of beating bands the bar can only be lower, so this is never less
            // than above_recent. Where a band's power is 10, and standing_out times its memory
            // comes to 4 without the crest and 9 with it, this gains 6 and above_recent 1.
            above_recent_unbeaten +=
                std::max(0.0F, m_power[k] - standing_out * std::max(m_recent[k], still_remembered));
            above_in_this += std::max(0.0F, m_power[k] - standing_out * std::max(m_lasting[k], remembered));
        }
        above_lasting += above_in_this;
        // The strongest single partial counts, not their sum: high partials that rise by 1, 1 and
        // 8, with nothing new lower down, give 8 / 10.
        if (centre >= whistles_from) above_in_a_whistle = std::max(above_in_a_whistle, above_in_this);
    }
    if (power <= 0) return {};
    // A whistle is new in one partial alone, whatever period its blocks are read at, though the partials of that
    // period miss it.
    const float in_one_high_partial =
        above_lasting > 0 ? std::max(static_cast<float>(above_in_a_whistle / above_lasting), m_new_in_one_high_partial)
                          : 0.0F;
    return {static_cast<float>(above_recent / power), static_cast<float>(above_recent_unbeaten / power),
            static_cast<float>(above_lasting / power), in_one_high_partial};
}

float Tonal_Floor::new_between_partials(float period) const {
    if (period <= 0) return 0;
    const float spacing = static_cast<float>(window) / period;
    std::array<bool, bands> at_a_partial{};
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        // Marking the bands first counts a band once even where neighbouring partials overlap.
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) at_a_partial[k] = true;
    }
    double between = 0, above = 0;
    for (std::size_t k = 1; k + 1 < bands; ++k) {
        if (at_a_partial[k]) continue;
        between += m_power[k];
        above += std::max(0.0F, m_power[k] - standing_out * m_lasting[k]);
    }
    return between > 0 ? static_cast<float>(above / between) : 0.0F;
}

float Tonal_Floor::share_of_bands_new() const {
    std::size_t risen = 0;
    for (std::size_t k = 1; k + 1 < bands; ++k) risen += m_power[k] > standing_out * m_lasting[k];
    return static_cast<float>(risen) / static_cast<float>(bands - 2);
}

// Weighs each risen band by what it has long held: if lasting powers are 6, 3 and 1 and only the
// first band has risen, this gives 0.6, where share_of_bands_new would give a third.
float Tonal_Floor::share_of_lasting_power_new() const {
    double lasting = 0, risen = 0;
    for (std::size_t k = 1; k + 1 < bands; ++k) {
        lasting += m_lasting[k];
        if (m_power[k] > standing_out * m_lasting[k]) risen += m_lasting[k];
    }
    return lasting > 0 ? static_cast<float>(risen / lasting) : 1.0F;
}

float Tonal_Floor::new_between(float period, std::size_t every) const {
    // An every of 1 would skip all partials, and 0 would divide by zero.
    if (period <= 0 || every < 2) return novelty(period).recent_unbeaten;
    const float spacing = static_cast<float>(window) / period;
    double power = 0, above = 0;
    std::size_t index = 1;
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing, ++index) {
        // Each partial skipped is one of a period every times shorter: for a period of 160 and an
        // every of 2, those of 80.
        if (index % every == 0) continue;
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) {
            const float remembered = std::max(still_note_at(k), m_tune[k]);
            power += m_power[k];
            above += std::max(0.0F, m_power[k] - standing_out * std::max(m_recent[k], remembered));
        }
    }
    return power > 0 ? static_cast<float>(above / power) : 0.0F;
}

} // namespace com::zentravox::audio
