#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace com::zentravox::audio {
namespace {

/// A slow ring, as a gong's or a bell's, rings on at the periods that its blow first gave, each to within a percent,
/// for as long as it sounds: its partials bear no whole ratio to one another, so it may be read at two or three that
/// are no multiples of each other, but never at a new one. They beat and swell, so that a tenth to a third of what
/// sounds is new, and its envelope may climb as a vowel's does. A voice glides into its pitch and moves on from it
/// within 150 ms, even where it holds a vowel for seconds. So a sound read, for 150 ms, only at the periods (or their
/// whole multiples) that its first 80 ms out of quiet were read at, each the mean of its readings over its first 300 ms
/// (and a half or a third of one, where read there), is a ring, and no voice while it is read there: only partials that
/// are nearly all new count, as over a machine. A ride cymbal's ping, new at its stroke, rings so from it on, and were
/// it taken for a ring only after 300 ms, it would hold the talk that it opened past that opening's hold. The blow's
/// first blocks are read a little off the ring, by up to 2%, or at a period of the blow's own, or of its thud: within
/// them, a period within 2% of one read is that one, and a period read only once gives its place to another where no
/// place is free. Struck again as it rings, it may read no period for a block or two under the blow's burst, which
/// rises 6 dB above the block before, and it rings on through them; in the new blow's first blocks a period read only
/// once may give its place again. A ring read elsewhere for up to 300 ms, as where a beat's trough or a blow shifts the
/// period read, goes on: those blocks are judged for what they are, but a talk begins there only where half of the
/// partials are new, as in a blow's ring, and no block there keeps one up until a talk has begun, so that the crest of
/// a beat is no voice. A phone's tune comes back to its notes too, and a motor to its pitch, but each holds its level
/// where a ring dies away, and a motor heard is judged as a motor, with a voice's vowel over it. Heard as a ring while
/// its periods still settle, a large gong's, first read at a third of its period, may then be read within 2% of one of
/// them itself, as at its half 1% off, for a block or two: such a block is neither read at that period nor astray, but
/// the ring is heard near its period again, and the blocks read elsewhere before it count no longer. A
/// voice over a ringtone's trill, whose notes the ring's periods are whole fractions of, is read near a multiple of one
/// of them, and is astray. A ring first read at a third of its period may, once the onset has passed, be read at its
/// half too, which is no whole multiple of the third: while the periods settle, a block read within a percent of a half
/// or a third of a multiple that one of them was read at takes a free place, or one whose period was read for 20 ms at
/// most; but not of a larger multiple, at which a voice said over a ring may be read. And a beat may leave one of the
/// ring's partials alone in a block, a single sine: while it settles, the ring goes on through up to two such blocks
/// in a row. An office's noise is read now and then at a period by chance, and such a reading just before the blow
/// would take a place of the ring's and start its first 80 ms a block or more before the blow, which then end before
/// the ring's other periods come. So what was read before a blow rose at once out of the room's noise, 10 dB above the
/// block before it, is forgotten as it rises, and its first 80 ms are counted from that rise too; a faint ring that
/// sinks back into the room's noise between its beats, once it has stood out of it, is kept as it rises again. A note
/// that has rung for a second is itself the quietest that the last second heard, and a block rising out of its decay
/// is no blow out of the room. A large gong's partials beat as its periods settle, and it may be read for a few blocks
/// at a period of none of them, then back at its own: a ring heard and then astray while it settles is kept aside, and
/// a block read again within a percent of one of its periods itself, before the sound goes unpitched or back into the
/// room's noise, takes it up where it went astray. A ride cymbal's chance readings may be taken up so too, and ring on
/// at periods read only for its onset's few blocks, at a multiple of which a word said over it later may be read: a
/// ring taken up is let go as soon as a sound rises out of the room's noise, which by then is the ring itself, and a
/// blow struck again or a word said over it is heard as new. A word may begin a block or two before it rises so far:
/// once no talk is under way, a block read at a period that such a ring was read at only in passing lets it go, and a
/// block read elsewhere is not held back as astray in it; at its own periods it still keeps its beats from opening a
/// talk again.
constexpr std::size_t ring_pitch_blocks = 30;
constexpr std::size_t ring_heard_blocks = 15;
constexpr float onset_pitch_share = 0.02F;
constexpr float struck_again_share = 4;
constexpr float ring_fraction_most = 3;
constexpr std::size_t ring_onset_blocks = 8;
constexpr std::size_t onset_astray_blocks = 2;
constexpr std::size_t ring_passing_blocks = 2;
constexpr std::size_t ring_astray_blocks = 30;

} // namespace

bool Voice_Detector::rings_at_its_onsets_pitch() {
    Rung_Pitches& rung = m_rung_pitches;
    m_astray_in_a_ring = false;
    if (holds_its_level() || m_blocks_since_a_motor <= formantless_above_pitch_blocks) {
        rung = {};
        m_rung_gone_astray = {};
        return false;
    }
    const std::size_t out = blocks_out_of_the_room();
    if (out == 0) m_rung_gone_astray = {};
    if (out == 1) {
        if (rung.taken_up) rung = {};
        const bool a_blow = m_block_powers.back() >= room_noise_share * m_block_powers.end()[-2];
        if (a_blow && !rung.out_of_the_room) rung = {};
        rung.from_the_rise = a_blow && rung.blocks == 0;
    }
    if (out > 0 && rung.blocks > 0) rung.out_of_the_room = true;
    const bool settling = rung.blocks < ring_pitch_blocks;
    if (m_pitches.back() <= 0) {
        const bool burst = rung.unpitched > 0 || m_block_powers.back() >= struck_again_share * m_block_powers.end()[-2];
        const bool a_beat = settling && rung.blocks > 0 && m_single_sine;
        if ((!a_beat && (settling || !burst)) || ++rung.unpitched > onset_astray_blocks) rung = {};
        m_rung_gone_astray = {};
        return false;
    }
    rung.unpitched = 0;
    if (rung.blocks == 0 && m_rung_gone_astray.blocks > 0 &&
        std::ranges::any_of(m_rung_gone_astray.pitches, [&](float pitch) {
            return pitch > 0 && std::abs(m_pitch / pitch - 1) <= same_pitch_share;
        })) {
        rung = std::exchange(m_rung_gone_astray, {});
        rung.taken_up = true;
    }
    const bool taken_up_past_its_talk = rung.taken_up && !m_talk_begun;
    const bool onset =
        m_note.since_unpitched <= ring_onset_blocks || (rung.from_the_rise && out > 0 && out <= ring_onset_blocks);
    auto held = std::ranges::find_if(rung.pitches, [&](float pitch) { return same_pitch(m_pitch, pitch); });
    if (held == rung.pitches.end() && onset && settling)
        held = std::ranges::find_if(rung.pitches,
                                    [&](float pitch) { return same_pitch(m_pitch, pitch, onset_pitch_share); });
    if (held != rung.pitches.end() && taken_up_past_its_talk && !settling &&
        rung.heard[static_cast<std::size_t>(held - rung.pitches.begin())] <= ring_passing_blocks) {
        rung = {};
        return false;
    }
    if (held != rung.pitches.end()) {
        std::size_t& heard = rung.heard[static_cast<std::size_t>(held - rung.pitches.begin())];
        const auto slot = static_cast<std::size_t>(held - rung.pitches.begin());
        const bool shorter = m_pitch < *held;
        const float times = std::round(shorter ? *held / m_pitch : m_pitch / *held);
        if (settling && shorter && times <= ring_fraction_most) {
            *held /= times;
            std::uint32_t multiples = 0;
            for (std::uint32_t read = 1; read * static_cast<std::uint32_t>(times) < 32; ++read)
                if (rung.multiples[slot] & (1U << read)) multiples |= 1U << (read * static_cast<std::uint32_t>(times));
            rung.multiples[slot] = multiples;
        }
        const auto multiple = static_cast<std::uint32_t>(std::round(m_pitch / *held));
        if (multiple >= 1 && multiple < 32) rung.multiples[slot] |= 1U << multiple;
        if (settling) {
            const float at_its_scale =
                m_pitch >= *held ? m_pitch / std::round(m_pitch / *held) : m_pitch * std::round(*held / m_pitch);
            *held += (at_its_scale - *held) / static_cast<float>(++heard);
        }
        ++rung.blocks;
        rung.astray = 0;
        return rung.blocks >= ring_heard_blocks;
    }
    const bool a_part = settling && at_a_part_of_a_rung_reading();
    auto free = (onset && settling) || a_part ? std::ranges::find(rung.pitches, 0.0F) : rung.pitches.end();
    if (free == rung.pitches.end() && onset)
        free = rung.pitches.begin() + (std::ranges::find(rung.heard, 1U) - rung.heard.begin());
    if (free == rung.pitches.end() && a_part)
        free = std::ranges::find_if(rung.pitches, [&](const float& pitch) {
            return rung.heard[static_cast<std::size_t>(&pitch - rung.pitches.data())] <= ring_passing_blocks;
        });
    if (free != rung.pitches.end()) {
        *free = m_pitch;
        rung.heard[static_cast<std::size_t>(free - rung.pitches.begin())] = 1;
        rung.multiples[static_cast<std::size_t>(free - rung.pitches.begin())] = 1U << 1;
        ++rung.blocks;
        rung.astray = 0;
    } else if (rung.blocks > 0) {
        const bool a_ring = !settling;
        const bool a_little_off =
            settling && rung.blocks >= ring_heard_blocks && std::ranges::any_of(rung.pitches, [&](float pitch) {
                return pitch > 0 && std::abs(m_pitch / pitch - 1) <= onset_pitch_share;
            });
        if (a_little_off)
            rung.astray = 0;
        else if (++rung.astray > (a_ring ? ring_astray_blocks : onset_astray_blocks)) {
            if (!a_ring && rung.blocks >= ring_heard_blocks) {
                m_rung_gone_astray = rung;
                m_rung_gone_astray.astray = 0;
            }
            rung = {};
        }
        m_astray_in_a_ring = a_ring && rung.blocks > 0 && !taken_up_past_its_talk;
    }
    return false;
}

bool Voice_Detector::at_a_part_of_a_rung_reading() const {
    const Rung_Pitches& rung = m_rung_pitches;
    for (std::size_t slot = 0; slot < rung.pitches.size(); ++slot) {
        for (std::uint32_t multiple = 2; multiple <= static_cast<std::uint32_t>(ring_fraction_most); ++multiple) {
            if (!(rung.multiples[slot] & (1U << multiple))) continue;
            for (const std::uint32_t part : {2U, 3U}) {
                if (multiple % part == 0) continue;
                const float period = rung.pitches[slot] * static_cast<float>(multiple) / static_cast<float>(part);
                if (std::abs(m_pitch / period - 1) <= same_pitch_share) return true;
            }
        }
    }
    return false;
}

} // namespace com::zentravox::audio
