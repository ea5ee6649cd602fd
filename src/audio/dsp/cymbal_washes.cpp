#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>

#include "audio/dsp/high_pass.hpp"

namespace com::zentravox::audio {
namespace {

/// A crash cymbal's wash rings on for seconds after its blow at about the level it was struck at, a handful of its
/// partials in a voice's band among many above it. The tonal floor learns them only slowly while they beat, so that
/// half a second and more after the blow they still stand out above it by a third of their power, as a voice's partials
/// do where it begins, and their chance peaks, which repeat at 0.4 to 0.6, open it again long after the blow, or hold
/// the talk that the blow opened on and on over the low bar of a talk under way. Such a wash is told by what it keeps
/// from 150 ms after a sound rose 5 dB within 20 ms, 15 dB above the quietest 10 ms of the last second: it has neither
/// swelled 3 dB above its loudest, nor dipped 8 dB below the two blocks before, nor died 20 dB below its loudest; its
/// envelope has stayed within 5 dB of its mean, climbing to the narrow peaks of its partials, 15 dB above the lowest
/// between them on average; the whitening has taken 2 dB or more from it on average, as from a tone; and it has
/// repeated on its own at 0.3 to 0.6 on average, more than noise does by chance and less than a voice's pulses or a
/// machine's do; under an office's noise a ride's wash repeats at as little as 0.33. A word's syllables dip and swell,
/// and its vowels and consonants each shape the envelope anew. Within 5 s of the last blow, in such a wash a voice
/// begins only where half of what repeats is new, and a talk is held on only by a block that repeats as a voiced
/// syllable does, within 30 ms of the last voice: a voice that begins over the ring is new against it all over, as the
/// blow itself was. A word, which opens it within 150 ms of its onset, is never held to its own wash.
constexpr float wash_blow_share = 3.16F;
constexpr float wash_above_room_share = 31.6F;
constexpr float wash_swell_share = 2;
constexpr float wash_died_share = 0.01F;
constexpr float wash_dip_share = 0.16F;
constexpr std::size_t wash_from_blocks = 15;
constexpr std::size_t wash_longest_blocks = 500;
constexpr float wash_tone_db = 2;
constexpr float wash_strength = 0.6F;
constexpr float wash_least_strength = 0.3F;
constexpr float wash_peak_db = 15;
/// Heard across a room whose noise is steady, as a quiet room's hiss, an office's computers or a rumble, a wash stands
/// less than 30 dB above that noise, which fills the valleys between its partials and blurs its repeats: its envelope
/// climbs only 11 to 15 dB to them on average, it repeats on its own at 0.3 to 0.35, and but for a rumble, whose slope
/// the whitening takes away as well, the whitening takes only 1.2 to 2 dB from it on average. Where half of the second
/// before the blow lay within 6 dB of its quietest tenth, as a steady room's noise does, a rumble's too, which heaves
/// by 4 to 5 dB, and the blow rose less than 30 dB above that tenth, the wash is told by a climb of 11 dB, repeats of
/// 0.3 and, but in a rumble, 1.2 dB taken by the whitening on average.
/// A kettle on the boil, whose bubbles burst as blows again and again, heaves by 7 to 10 dB: it is
/// no such room, and a word said over it is still judged by the wash's first measures; so is a word said into the
/// wash of a cymbal struck nearby, which rings out clearly above any room.
/// In a rumbling room the rumble fills the band below 400 Hz, where a cymbal has few partials or none, heaves the level
/// there by 4 to 5 dB from block to block, and takes the whitening's envelope for its own: a ride or a crash heard
/// across such a room rises less than 15 dB out of it at its blow, and its envelope climbs only 6 to 9 dB to its
/// partials, which the rumble's slope hides. While the room rumbles the wash is heard above that band, as it would be
/// in a quiet room: its blow, its level and the room's by their power above 400 Hz, and the peaks of its envelope by
/// the whitening of what sounds above 400 Hz alone, whose envelope climbs out of the band left out as out of a quiet
/// room's hiss, 23 to 30 dB. A word said into a far wash takes the whole band's envelope away from the wash's, but the
/// rumble's slope stays in both, so that they lie only 4 dB apart where a quiet room sets them 7 dB apart: in a rumble
/// a far wash is left at 4 dB.
/// Farther off, a ride's blow rises only 10 to 15 dB above the quietest of that band in the second before, and farthest
/// off only 9 to 10 dB: where the room rumbles, any blow there, which rises 9 dB out of it, begins a wash. A rise so
/// faint may be the room's own, as where its rumble swells at once; where a blow rises above it within its first
/// 150 ms, the wash begins anew at that blow, and the talk that the blow opens is its own.
/// An office's noise, as any room's that grows louder towards the bass, also lies low in the band, and fills it below
/// a far crash's partials: its envelope climbs only 7 to 11 dB to them over the whole band, and 15 to 23 dB above 400
/// Hz. So the peaks of a far wash are read above 400 Hz in any room. A voice's syllables said over a loud machine,
/// each 5 dB above it, rise as little out of it as a wash on trial does and climb as far there, but each shapes the
/// envelope anew, 4 to 5 dB away from the last, where the blocks of a far crash keep to within 3.5 dB of its envelope:
/// a wash on trial is left at 4 dB, as a far wash in a rumble is. A gong's far ring, a deep tone that rose clear of
/// the room, still strays by up to 5 dB as it beats.
constexpr double wash_band_hertz = 400;
constexpr float far_wash_envelope_db = 4;
constexpr float far_wash_peak_db = 11;
constexpr float far_wash_tone_db = 1.2F;
/// The whitening takes an office's slope towards the bass from its noise, 3 to 4 dB a block. A crash across the
/// office, as loud in the band as its noise, fills that slope above 400 Hz with its hiss and its partials, and the
/// whitening takes only 1.1 dB from the two together, less than from the office alone. Above 400 Hz, where the
/// office's noise lies nearly flat and the whitening takes some 1.1 dB from it, it takes 2 to 2.5 dB from a far wash
/// of a crash or a ride on average: a far wash across a steady room is tonal enough where either measure says so.
constexpr float far_wash_band_tone_db = 1.8F;
/// The office's noise repeats on its own at about 0.3 by chance, and so may the wash of a crash far across it, 0.26 to
/// 0.29 on average; where the whitening above 400 Hz finds it tonal, as it never finds the office's noise, it is heard
/// at repeats of 0.27.
constexpr float far_tonal_wash_least_strength = 0.27F;
constexpr float far_wash_least_strength = 0.3F;
constexpr float steady_room_heave_share = 4;
constexpr float far_wash_share = 1000;
constexpr float blow_in_a_rumble_share = 7.9F;
/// So far off in a rumble, the rumble blurs the wash between the strokes that build on it, and it repeats on its own
/// at as little as 0.28 on average.
constexpr float far_in_a_rumble_least_strength = 0.28F;
/// Its own envelope drifts too, as the room's noise fills the valleys between its partials anew: now and then two
/// blocks in a row stray from it by a few tenths of a decibel more than a far wash is left at, and the next keeps it
/// again. Where one of the next three does so, and nothing was heard as voice meanwhile, the wash rings on; a word said
/// into it keeps away from the envelope, and is voice before it comes back.
constexpr std::size_t far_wash_lapse_blocks = 3;
/// Within 60 Hz, a peak of a block's envelope is one that the wash's envelope holds too.
constexpr std::size_t wash_peak_points = 2;

/// Its partials hold still, and the chance peaks of those in the band land again and again on the same few periods,
/// to within a percent, where a voice's pitch glides on. A block of the wash that repeats at a period on which three of
/// the wash's own blocks of the last half second repeated is the wash, unless nearly all of it is new, as a machine's
/// must be. The cymbal struck again rises at once out of its wash, and what it strikes is new against the floor for a
/// while; for 300 ms each block of such a wash that keeps its envelope is the cymbal, unless a voice was heard in the
/// 300 ms before, as where a word's next syllable rises. A word that rises out of noise, or out of a machine, which is
/// no such wash, is never taken for it. Struck again seconds after its blow, the cymbal rings out as it did when first
/// struck, brighter than the wash it rises from, which has lost its highest partials by then: within those 300 ms a
/// block that keeps the envelope of its first ring keeps it the wash, and where it still does at their end the wash is
/// followed on from that envelope.
/// A talk that opens within 50 ms of a blow struck in quiet is the blow's own: a word said after a blow that it did
/// not make comes later. Far off across a rumbling room, the rumble blurs the blow's first blocks, and its own talk
/// may open within 60 ms; so may that of a blow that rose less than 15 dB out of an office's noise, which blurs it as
/// well. A ride cymbal struck again every 300 ms or so still holds its first stroke's talk when its
/// next stroke comes, and the voice heard in that talk spares no stroke that keeps the wash's envelope; a voice heard
/// in any other talk does. A word whose own onset was the blow leaves that envelope with its next sound.
/// The ride's strokes mostly rise less than 5 dB out of its wash, but each comes back to within 3 dB of the loudest
/// of it, where the wash of a cymbal struck once only falls away: the wash lives on for 5 s after the last of them.
/// Each stroke's ping rings on the same few partials as the last, and lands on the periods that the wash's blocks
/// repeated on seconds before, where a voice's pitch glides on: a period on which two of the wash's own blocks
/// repeated since its blow is the wash too.
/// Most of the ride's strokes rise only 3 to 5 dB from one block to the next out of the wash that the strokes before
/// them built, back to within 3 dB of its loudest, and ring on partials that are new against the floor for a while:
/// for 300 ms after such a stroke, as after a blow, each block of the wash that keeps its envelope, or that of its
/// first ring, is the cymbal, unless a voice was heard in the 300 ms before. The stroke only builds on the wash, which
/// is followed on through those 300 ms as ever. A syllable that rises so far out of a wash as loud as itself takes the
/// sound away from the wash's envelope. A stroke lands on a wash that has rung as one for 100 ms and more: over a
/// bubbling kettle as loud as a word, the word's own onset leaps out of the bubbles as a blow does, and its vowel
/// rises 3 dB more while what it began is yet no wash. Only a talk's voice spares the strokes, or a voice in the block
/// just before, where a word's first voiced block may begin one: far off across a rumbling room, a block of the ride's
/// first stroke may be heard as voice alone, opening nothing, and its next stroke, 300 ms on, is the cymbal all the
/// same.
/// Struck harder, the ride rises more than 3 dB, but less than 6 dB, above the loudest of its wash, out of a wash that
/// still rang within 3 dB of that loudest in the 30 ms before, and it rings on the partials that the wash rang on, so
/// that its envelope stays within 5 dB of the wash's: it is the cymbal struck again, not a new sound. A word said into
/// the wash rises further above it, and one said into a crash's wash a second after its blow rises out of a wash that
/// has died away since. And two of the ride's partials that beat 50 times a second leave every other 10 ms 8 dB below
/// the one before, where a word's syllable that gives way, or the cymbal stopped by a hand, falls 8 dB below the two
/// blocks before it.
constexpr float wash_struck_harder_share = 4;
constexpr std::size_t wash_own_periods = 3;
constexpr std::uint32_t wash_held_periods = 2;
constexpr std::size_t wash_restruck_blocks = 30;
constexpr std::size_t wash_own_talk_blocks = 5;
constexpr std::size_t far_wash_own_talk_blocks = 6;
constexpr float wash_struck_again_share = 0.5F;
constexpr float wash_envelope_db = 5;
constexpr std::size_t wash_envelope_mean_blocks = 20;
constexpr float wash_stroke_share = 2;
constexpr std::size_t wash_stroke_after_blocks = 10;
/// A far wash's peaks and repeats are summed from the end of its first 150 ms, so that there they tell of one block
/// alone, which the room's noise may keep below the bars that the wash's next blocks clear: a wash on trial is judged
/// for 50 ms more, and ends unless it has been heard as one by then. So judged, a far crash's wash may ring on for
/// seconds, blurred by the room below the bars, and the crash struck again rises out of its tail no higher than its
/// first blow: where such a wash has not been heard for 300 ms, a blow on it begins a wash of its own. And once a far
/// wash on trial has been heard, a block of it that the room's noise takes away from its envelope, right after one that
/// was heard as the wash, is still the wash, as the next block tells: a word said into it keeps away from the envelope.
constexpr std::size_t wash_trial_blocks = 5;
constexpr std::size_t wash_unheard_blocks = 30;

/// The quietest tenth of these powers where their median lies within a steady room's heave of it, or else 0.
float steady_room_noise(std::span<const float> powers) {
    std::array<float, 100> sorted{};
    const auto heard = std::span(sorted).first(std::min(powers.size(), sorted.size()));
    std::ranges::copy(powers.last(heard.size()), heard.begin());
    const auto tenth = heard.begin() + static_cast<std::ptrdiff_t>(heard.size() / 10);
    const auto middle = heard.begin() + static_cast<std::ptrdiff_t>(heard.size() / 2);
    std::ranges::nth_element(heard, middle);
    std::nth_element(heard.begin(), tenth, middle);
    return *middle <= steady_room_heave_share * *tenth ? *tenth : 0.0F;
}

} // namespace

void Voice_Detector::hear_the_wash_band() {
    std::shift_left(m_wash_band_sound.begin(), m_wash_band_sound.end(), analysis_frames);
    std::shift_left(m_wash_band_powers.begin(), m_wash_band_powers.end(), 1);
    m_wash_band_powers.back() = high_pass(std::span(m_sound).last<analysis_frames>(), wash_band_hertz, analysis_rate,
                                          m_wash_band_filter, std::span(m_wash_band_sound).last<analysis_frames>());
}

bool Voice_Detector::washes_on() {
    m_blocks_since_wash_left = std::min(m_blocks_since_wash_left + 1, never_heard);
    const auto& powers = m_rumbles ? m_wash_band_powers : m_block_powers;
    const float envelope_db =
        m_wash_far_away && (m_rumbles || m_wash_on_trial) ? far_wash_envelope_db : wash_envelope_db;
    const float newest = powers.back();
    const auto before = powers.end() - 2;
    const float rose_from = std::min(*before, *std::max_element(before - quiet_before_ring_blocks, before));
    const bool room_heard = m_blocks_heard > quiet_before_ring_blocks + 1;
    const float room = room_heard ? *std::ranges::min_element(std::span(powers).last(m_blocks_heard)) : 0;
    const bool leaps = room_heard && newest >= wash_blow_share * rose_from;
    const bool blow = leaps && newest > (m_rumbles ? blow_in_a_rumble_share : room_noise_share) * room;
    // While the wash rings, the quietest of the last second may be its own tail: struck again, the cymbal rises out of
    // the room as it was at the blow.
    const bool blow_on_the_wash = leaps && newest > room_noise_share * std::min(room, m_wash_room);
    // The blow is the loudest of its first 150 ms. Its ring's partials beat, and its 10 ms leap a few decibels from one
    // to the next; what rises above the loudest of it is a new sound, and what rises at once out of it without rising
    // above it, as the body struck again does, rings on for as long again.
    const bool struck = m_wash_loudest > 0 && m_wash_blocks <= wash_from_blocks;
    const bool swelled = newest > wash_swell_share * m_wash_loudest;
    const bool struck_harder = blow && swelled && newest < wash_struck_harder_share * m_wash_loudest && !struck &&
                               *std::max_element(before - 2, before + 1) >= wash_struck_again_share * m_wash_loudest &&
                               m_wash_envelope_blocks > 0 && distance(block_envelope(), m_wash_envelope) < envelope_db;
    const bool risen_anew = swelled && !struck_harder;
    const bool dipped = newest < wash_dip_share * std::min(*before, before[-1]);
    m_wash_restruck = false;
    // Across an office a far ride's blow rises only 10 to 15 dB above the quietest of the second before, no more than a
    // chance crest of the office's noise does; where a whole second of the room has been heard, and its noise is
    // steady without rumbling, such a blow begins a wash on trial, which ends unless it is heard as one soon after its
    // first 150 ms are over.
    const bool above_the_room = newest > wash_above_room_share * room;
    const bool room_known = m_blocks_heard == powers.size();
    const bool on_a_faded_wash =
        m_wash_loudest > 0 && m_wash_on_trial && !m_rumbles && !struck && m_wash_unheard_blocks >= wash_unheard_blocks;
    const bool faint_start_outdone = m_wash_begun_faintly && struck && blow && newest > m_wash_loudest;
    if (blow && (m_wash_loudest == 0 || risen_anew || on_a_faded_wash || faint_start_outdone) &&
        (m_rumbles || above_the_room ||
         (room_known && steady_room_noise(std::span(powers).last(m_blocks_heard)) > 0))) {
        m_wash_on_trial = !m_rumbles && !above_the_room;
        m_wash_begun_faintly = m_rumbles && newest <= room_noise_share * room;
        m_wash_loudest = newest;
        m_wash_blocks = 0;
        m_wash_life = 0;
        m_wash_shaped = 0;
        m_wash_strength = 0;
        m_wash_peaks = 0;
        m_wash_band_shaped = 0;
        m_wash_envelope_blocks = 0;
        m_wash_struck_envelope_heard = false;
        m_wash_since_restruck = never_heard;
        m_wash_since_stroke = never_heard;
        m_wash_heard_blocks = 0;
        m_wash_heard_last = false;
        m_wash_unheard_blocks = 0;
        m_wash_strayed = false;
        m_wash_struck_in_quiet = m_blocks_since_voice > hang_over_blocks;
        m_wash_room = room;
        m_wash_far_away = newest < far_wash_share * steady_room_noise(std::span(powers).last(m_blocks_heard));
        m_wash_in_a_rumble = m_rumbles;
        m_wash_own_talk = false;
        m_wash_opened_talk = false;
        m_wash_periods = {};
        m_wash_lapsed_loudest = 0;
    } else if (m_wash_loudest > 0 && !struck &&
               (risen_anew || newest < wash_died_share * m_wash_loudest || dipped ||
                m_wash_life >= wash_longest_blocks)) {
        m_wash_loudest = 0;
        if (risen_anew) left_the_wash();
    } else if (m_wash_loudest > 0) {
        m_wash_loudest = std::max(m_wash_loudest, newest);
        if (newest >= wash_struck_again_share * m_wash_loudest) m_wash_life = 0;
        if (blow_on_the_wash && !struck) {
            m_wash_life = 0;
            m_wash_since_restruck = 0;
        } else if (!struck && room_heard && m_wash_heard_blocks >= wash_stroke_after_blocks &&
                   newest >= wash_stroke_share * rose_from && newest >= wash_struck_again_share * m_wash_loudest) {
            m_wash_since_stroke = 0;
        }
    }
    if (m_wash_loudest == 0 && !keeps_its_lapsed_envelope(newest, envelope_db)) return false;
    ++m_wash_blocks;
    ++m_wash_life;
    m_wash_shaped += m_shaped;
    if (m_wash_blocks <= wash_from_blocks) return false;
    // A word said over it, whose vowels and consonants each shape the envelope anew, takes the sound away from the
    // wash's envelope, and it is no longer the wash alone.
    const Envelope envelope = block_envelope();
    // Struck again, it rings out as it did when first struck, brighter than the wash it rose from has become.
    const bool rings_as_struck = std::min(m_wash_since_restruck, m_wash_since_stroke) < wash_restruck_blocks &&
                                 m_wash_struck_envelope_heard &&
                                 distance(envelope, m_wash_struck_envelope) < envelope_db;
    // Struck harder, a ride's ping holds an envelope of its own for a while, up to 5 dB from the wash's across a
    // rumbling room, or across an office's noise, out of which its blow rose less than 15 dB, and which fills the
    // valleys between the ping's partials anew in each block: two or three blocks of it in a row may stray past the
    // 4 dB that such a wash is left at. Its peaks lie on the cymbal's partials, and none below the wash's band, where a
    // voice's pitch and first formant climb out of the room's noise. A block of a far wash struck in a rumble, or
    // across an office, that climbs to such a peak is left at 4 dB, whatever stroke it came with, even where the wash
    // now drowns the rumble in the quietest blocks.
    const float strayed_db = m_wash_envelope_blocks > 0 ? distance(envelope, m_wash_envelope) : 0;
    const bool in_a_stroke = m_wash_since_stroke < wash_restruck_blocks;
    const bool across_the_room = m_rumbles ? m_wash_in_a_rumble : m_wash_far_away && m_wash_on_trial;
    const bool voiced_below = m_wash_far_away && (m_wash_in_a_rumble || across_the_room) &&
                              strayed_db >= far_wash_envelope_db && peaks_below_the_wash_band(envelope);
    const bool rings_as_its_ping = across_the_room && in_a_stroke && strayed_db < wash_envelope_db;
    if (m_wash_envelope_blocks > 0 &&
        (voiced_below || (!rings_as_struck && !rings_as_its_ping && strayed_db >= envelope_db))) {
        // A stroke's ping may take one block away from the envelope while the wash rings on beneath it; so may the
        // noise of the room across which a far wash rings, once heard as one for 100 ms, as it fills the valleys
        // between the partials anew in each block. That block is heard as it is, and the wash goes on only where the
        // next one keeps the envelope; but within the talk that the blow itself opened, the ping, or the far wash's
        // block blurred by the room, is the cymbal's, and holds that talk open no more than the wash does. Right after
        // a block heard as a far wash on trial, the block blurred by the room is still that wash.
        const bool heard_far_away = m_wash_far_away && m_wash_heard_blocks >= wash_stroke_after_blocks;
        m_wash_strayed = (in_a_stroke || heard_far_away) && !m_wash_strayed;
        if (m_wash_strayed) {
            if (in_a_stroke) ++m_wash_since_stroke;
            m_wash_restruck = m_wash_own_talk;
            return m_wash_on_trial && heard_far_away && m_wash_heard_last;
        } else
            lapse(heard_far_away);
        return false;
    }
    m_wash_strayed = false;
    m_wash_strength += m_own_strength;
    if (m_rumbles || m_wash_far_away) {
        const Band_Shape band = wash_band_shape();
        m_wash_peaks += band.formant;
        m_wash_band_shaped += band.shaped;
    } else
        m_wash_peaks += m_formant;
    if (m_wash_since_restruck < wash_restruck_blocks) {
        m_wash_restruck = m_wash_envelope_blocks > 0 && (!a_talks_voice_heard_lately() || m_wash_own_talk);
        // Still ringing as it did when first struck, it is followed on from there.
        if (++m_wash_since_restruck == wash_restruck_blocks && rings_as_struck) {
            m_wash_envelope = m_wash_struck_envelope;
            m_wash_envelope_blocks = wash_envelope_mean_blocks;
        }
    } else {
        m_wash_envelope_blocks = std::min(m_wash_envelope_blocks + 1, wash_envelope_mean_blocks);
        const auto weight = 1.0F / static_cast<float>(m_wash_envelope_blocks);
        for (std::size_t point = 0; point < envelope.size(); ++point)
            m_wash_envelope[point] += weight * (envelope[point] - m_wash_envelope[point]);
        if (!m_wash_struck_envelope_heard && m_wash_envelope_blocks == wash_envelope_mean_blocks) {
            m_wash_struck_envelope = m_wash_envelope;
            m_wash_struck_envelope_heard = true;
        }
    }
    // Struck again as a ride is, on the wash it builds on, which is followed on all the same.
    if (m_wash_since_stroke < wash_restruck_blocks) {
        ++m_wash_since_stroke;
        m_wash_restruck =
            m_wash_restruck || (m_wash_envelope_blocks > 0 && (!a_talks_voice_heard_lately() || m_wash_own_talk));
    }
    const auto rung = static_cast<float>(m_wash_blocks - wash_from_blocks);
    const float peaks = m_wash_far_away ? far_wash_peak_db : wash_peak_db;
    const float least_strength = !m_wash_far_away     ? wash_least_strength
                                 : m_wash_in_a_rumble ? far_in_a_rumble_least_strength
                                                      : far_wash_least_strength;
    const bool chance_peaks = m_wash_strength < wash_strength * rung;
    const float tone = m_wash_far_away && !m_rumbles ? far_wash_tone_db : wash_tone_db;
    const bool tonal_above_the_room =
        m_wash_far_away && !m_rumbles && m_wash_band_shaped >= far_wash_band_tone_db * rung;
    const bool tonal = m_wash_shaped >= tone * static_cast<float>(m_wash_blocks) || tonal_above_the_room;
    const float repeats = tonal_above_the_room ? far_tonal_wash_least_strength : least_strength;
    const bool washes = tonal && m_wash_peaks >= peaks * rung && m_wash_strength >= repeats * rung && chance_peaks;
    if (m_wash_on_trial && !washes && m_wash_heard_blocks == 0 &&
        m_wash_blocks > wash_from_blocks + wash_trial_blocks) {
        m_wash_loudest = 0;
        return false;
    }
    // Across an office or in a rumbling room, the room's noise blurs the wash as it dies, and its measures since the
    // blow lapse; struck again, the cymbal still rings out as it did when first struck, and is the cymbal all the same.
    // A motor repeats more strongly than a wash's chance peaks do, and a word that rises out of it is no cymbal.
    m_wash_restruck = m_wash_restruck && (washes || (rings_as_struck && chance_peaks));
    if (washes) ++m_wash_heard_blocks;
    m_wash_heard_last = washes;
    m_wash_unheard_blocks = washes ? 0 : m_wash_unheard_blocks + 1;
    return washes;
}

bool Voice_Detector::a_talks_voice_heard_lately() const {
    return m_blocks_since_voice < wash_restruck_blocks && (m_talk_begun || m_blocks_since_voice == 0);
}

void Voice_Detector::lapse(bool far_away) {
    left_the_wash();
    m_wash_lapsed_loudest = far_away ? m_wash_loudest : 0;
    m_wash_lapsed_blocks = 0;
    m_wash_loudest = 0;
}

void Voice_Detector::left_the_wash() {
    m_blocks_since_wash_left = m_talk_begun && !m_talk_said_into_a_wash ? never_heard : 0;
}

bool Voice_Detector::keeps_its_lapsed_envelope(float newest, float envelope_db) {
    if (m_wash_lapsed_loudest == 0) return false;
    ++m_wash_lapsed_blocks;
    const bool voice_since = m_blocks_since_voice < m_wash_lapsed_blocks;
    const bool kept = !voice_since && newest <= wash_swell_share * m_wash_lapsed_loudest &&
                      newest >= wash_died_share * m_wash_lapsed_loudest &&
                      distance(block_envelope(), m_wash_envelope) < envelope_db;
    if (!kept && !voice_since && m_wash_lapsed_blocks < far_wash_lapse_blocks) return false;
    if (kept) {
        m_wash_loudest = m_wash_lapsed_loudest;
        m_blocks_since_wash_left = never_heard;
    }
    m_wash_lapsed_loudest = 0;
    return kept;
}

bool Voice_Detector::peaks_below_the_wash_band(const Envelope& envelope) const {
    const auto peaks_at = [](const Envelope& points, std::size_t point) {
        return points[point] > points[point - 1] && points[point] >= points[point + 1];
    };
    const auto the_washs = [&](std::size_t point) {
        const std::size_t from = std::max(point, wash_peak_points + 1) - wash_peak_points;
        for (std::size_t near = from; near <= point + wash_peak_points; ++near)
            if (peaks_at(m_wash_envelope, near) ||
                (m_wash_struck_envelope_heard && peaks_at(m_wash_struck_envelope, near)))
                return true;
        return false;
    };
    const auto below = static_cast<std::size_t>(wash_band_hertz * 2 * (envelope.size() - 1) / analysis_rate);
    for (std::size_t point = 1; point <= below; ++point)
        if (peaks_at(envelope, point) && !the_washs(point)) return true;
    return false;
}

bool Voice_Detector::repeats_the_wash() const {
    if (m_pitch <= 0) return false;
    const auto same = [&](float pitch) { return pitch > 0 && std::abs(pitch / m_pitch - 1) <= same_pitch_share; };
    return static_cast<std::size_t>(std::ranges::count_if(m_wash_pitches, same)) >= wash_own_periods ||
           std::ranges::any_of(m_wash_periods, [&](const Wash_Period& held) {
               return held.heard >= wash_held_periods && same(held.period);
           });
}

void Voice_Detector::hear_wash(bool wash, bool voice) {
    std::shift_left(m_wash_pitches.begin(), m_wash_pitches.end(), 1);
    m_wash_pitches.back() = wash && !voice ? m_pitch : 0;
    if (wash && !voice && m_pitch > 0) {
        const auto held = std::ranges::find_if(m_wash_periods, [&](const Wash_Period& period) {
            return period.heard > 0 && std::abs(m_pitch / period.period - 1) <= same_pitch_share;
        });
        if (held != m_wash_periods.end())
            ++held->heard;
        else
            *std::ranges::min_element(m_wash_periods, {}, &Wash_Period::heard) = {m_pitch, 1};
    }
    if (m_wash_loudest == 0 || m_blocks_since_voice > hang_over_blocks) m_wash_own_talk = false;
    const std::size_t own_talk_blocks =
        m_wash_far_away && (m_wash_in_a_rumble || m_wash_on_trial) ? far_wash_own_talk_blocks : wash_own_talk_blocks;
    if (voice && m_wash_loudest > 0 && m_wash_struck_in_quiet && m_wash_blocks <= own_talk_blocks)
        m_wash_own_talk = true;
}

} // namespace com::zentravox::audio
