#include "audio/dsp/tonal_floor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <ranges>
#include <span>
#include <utility>

#include "audio/dsp/extremes.hpp"

// What the floor remembers of notes that come back: a note that held still, as a beep's, and the partials of a tune.

namespace com::zentravox::audio {
namespace {

/// A tune's note is remembered at its partials' bands and one either side; a pitch read truly puts the strongest band
/// of the window within three quarters of a band of one of its three lowest partials.
constexpr std::size_t tune_reach = 1;
constexpr float strongest_reach = 0.75F;
constexpr float strongest_partials = 3;
/// A beep comes back at the level it held, beep after beep, its strongest partial within 9 dB of it and the strongest
/// that the block holds. In its first block, whose window it has only begun to fill, that partial is far below its
/// level and may seem to lie a band or two off, but it rises there at once, tenfold and more, out of what the band
/// held. In a rumbling room, where a beep far off stands little out of the noise, a remembered note whose strongest
/// partial's band is none of these is not sounding, and what sounds at its partials is none of it: a word said after
/// the beep, whose vowel's strongest partial may lie beside the beep's own and rises slowly there, is new. Elsewhere a
/// bowl's beating ring sinks 9 dB and more between its crests at its strongest partial, and another of its modes leads
/// there, or holds within 9 dB of what it held, where a beep that has stopped leaves none of its partials sounding. So
/// there the note sounds on while any of its partials does so: those that stood out of what was remembered, 6 dB above
/// the bands two away, within 20 dB of its strongest. Partials are sought above 150 Hz, where a room's rumble may heave
/// above any note.
/// Once such a note has stopped, the lasting floor would hold its partials for another half second, and a word said
/// within it beside the beep's partial would wait for the half second to end, 4 blocks and more; where the note sounds
/// again, the memory takes its partials up at once. So the lasting floor lets them go while none of the note's partials
/// sounds, in a rumbling room too: there a gong's ring, which sinks between its beats at its strongest partial, still
/// rings at its others, and keeps its floor.
constexpr float still_note_back_share = 8;
constexpr float still_note_onset_share = 10;
constexpr std::size_t still_note_onset_bands = 2;
constexpr float still_partial_share = 100;

} // namespace

void Tonal_Floor::hear_the_still_note() {
    const std::size_t strongest = first_greatest(std::span<const float>(m_power).subspan(rumble_bands)) + rumble_bands;
    const std::size_t off = std::max(strongest, m_still_strongest) - std::min(strongest, m_still_strongest);
    const float there = m_power[m_still_strongest];
    const bool rose_at_once = there >= still_note_onset_share * std::exchange(m_still_there_before, there);
    m_still_sounds = off == 0 || (off <= still_note_onset_bands && rose_at_once) ||
                     there * still_note_back_share >= m_still[m_still_strongest];
    m_still_rings_on = m_still_sounds;
    if (m_still_sounds) return;
    const auto partials = std::span(m_still_partials).first(m_still_partials_heard);
    m_still_rings_on = std::ranges::any_of(
        partials, [&](std::size_t k) { return k == strongest || m_power[k] * still_note_back_share >= m_still[k]; });
    if (!m_rumbles) m_still_sounds = m_still_rings_on;
}

void Tonal_Floor::remember_still_note() {
    if (m_blocks_since_still >= still_remembered_blocks) m_still.fill(0);
    for (std::size_t k = 0; k < bands; ++k) m_still[k] = std::max(m_still[k], m_power[k]);
    m_still_strongest = first_greatest(std::span<const float>(m_still).subspan(rumble_bands)) + rumble_bands;
    hear_the_still_notes_partials();
    m_still_sounds = m_still_rings_on = true;
    m_blocks_since_still = 0;
}

void Tonal_Floor::forget_a_still_note_that_stopped(const std::array<float, bands>& power) {
    if (m_still_rings_on || m_blocks_since_still >= still_remembered_blocks) return;
    const auto forget = [&](std::size_t partial) {
        for (std::size_t k = partial - partial_reach; k <= std::min(partial + partial_reach, bands - 1); ++k)
            m_lasting[k] = std::min(m_lasting[k], power[k]);
    };
    forget(m_still_strongest);
    for (const std::size_t partial : std::span(m_still_partials).first(m_still_partials_heard)) forget(partial);
}

void Tonal_Floor::hear_the_still_notes_partials() {
    m_still_partials_heard = 0;
    const float strongest = m_still[m_still_strongest];
    std::array<std::size_t, bands> found{};
    std::size_t heard = 0;
    for (std::size_t k = std::max(rumble_bands, neighbourhood); k + neighbourhood < bands; ++k) {
        const bool a_partial =
            m_still[k] >= m_still[k - 1] && m_still[k] >= m_still[k + 1] &&
            m_still[k] >= partial_above_neighbours * std::min(m_still[k - neighbourhood], m_still[k + neighbourhood]);
        const std::size_t off = std::max(k, m_still_strongest) - std::min(k, m_still_strongest);
        if (a_partial && off > partial_reach && m_still[k] * still_partial_share >= strongest) found[heard++] = k;
    }
    std::ranges::sort(std::span(found).first(heard),
                      [&](std::size_t one, std::size_t other) { return m_still[one] > m_still[other]; });
    m_still_partials_heard = std::min(heard, m_still_partials.size());
    std::ranges::copy(std::span(found).first(m_still_partials_heard), m_still_partials.begin());
}

void Tonal_Floor::remember_gathered_partials() {
    for (std::size_t k = 0; k < bands; ++k) m_tune[k] = std::max(m_tune[k], m_gathered[k]);
}

void Tonal_Floor::forget_the_tune() {
    m_tune.fill(0);
}

void Tonal_Floor::gather_partials() {
    // A note's strongest partial is taken for its fundamental, whether its pitch was read or it was taken for a
    // single sine.
    const auto spacing =
        static_cast<float>(first_greatest(std::span<const float>(m_power).subspan(tune_reach + 1)) + tune_reach + 1);
    for (float partial = spacing; partial + tune_reach < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - tune_reach; k <= centre + tune_reach; ++k)
            m_gathered[k] = std::max(m_gathered[k], m_power[k]);
    }
}

bool Tonal_Floor::strongest_at_a_partial(float period) const {
    if (period <= 0) return false;
    const auto strongest = static_cast<float>(first_greatest(std::span<const float>(m_power)));
    const float spacing = static_cast<float>(window) / period;
    const float multiple = std::round(strongest / spacing);
    return multiple >= 1 && multiple <= strongest_partials &&
           std::abs(strongest - multiple * spacing) <= strongest_reach;
}

void Tonal_Floor::forget_gathered_partials() {
    m_gathered.fill(0);
}

} // namespace com::zentravox::audio
