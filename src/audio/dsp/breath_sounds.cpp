#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>

namespace com::zentravox::audio {
namespace {

/// A sound that starts after quiet, such as a clap, a key or a fan, is new at every period, so the bonus goes only
/// where a voice is likely:
/// - where noise may mask one: the last 30 ms are within 20 dB of the quietest 10 ms of the last second (25 dB and more
///   above it, a voice stands clear of the background and needs no bonus);
/// - where the sound has the shape of a voice: its envelope climbs to a formant, 6 dB or more above the lowest that it
///   has fallen to below it (4 dB and less gets nothing), and the whitening takes 3 dB or more from it (1 dB and less
///   gets nothing). A noise whose spectrum only falls, such as brown noise, a fan or a rumble, loses much to the
///   whitening but climbs nowhere, and the whitening takes next to nothing from white noise, however its envelope
///   ripples. The ripple of noise may climb as far in one block by chance, so a formant counts where it was there in
///   the block before too, or where it climbs 4 dB further, or in the first block after quiet, which has no block
///   before it;
/// - once a voice has been heard in two blocks running, for as long as the talk it began is held, so that a deep or
///   creaky voice that repeats less well is not cut. A single block may be a chance peak of noise, and so may the
///   first block after quiet, whose envelope is learnt from a few milliseconds: it begins no talk.
/// A voice's syllable repeats its period at 0.5 and more in three blocks running, on its own, without the novelty
/// bonus; the chance peaks of a burst of breath seldom do, however its formants shape it. A word's breathed or hissed
/// onset, as that of "hello" or "fish", becomes such a syllable within 200 ms. A sound with a voice's shape that has
/// not, 200 ms after it began, is taken for a cough, a throat being cleared or a sneeze, and until a syllable is heard,
/// or for 5 s after the last such sound, a voice's shape earns no novelty bonus: the next burst of breath then opens
/// nothing, where each opened it at its onset. A sound with a voice's shape heard within the hold of a voiced
/// syllable belongs to its talk.
/// What is withheld is withheld only from a sound shaped as a breath heard: a cough, a sneeze or a puff comes back
/// with the envelope it had, to within the ripple that chance gives the envelope of 30 ms of noise, up to some 4 dB
/// over the band, while a word's vowel is shaped otherwise, and so, after the click of a key or a drum's blow that
/// was taken for breath, is the onset of most words, 6 dB and more away. A word whose onset is shaped as the breath
/// was, as "hello" breathed after a cough, waits for its syllable. The envelopes of the last few sounds taken for
/// breath are kept, each the mean over its blocks of a voice's shape. A breath comes back at about the level it had,
/// as the same throat at the same distance gives it: what is 10 dB louder than the loudest block of each, as a word's
/// breathed onset said close after a cough across the room is, is not taken for it. Nor is what is three times as
/// bright as the loudest block of a short breath, above the band analysed: a word's hiss, said after a clap, a knock or
/// a cough, is shaped within the band as they were, but is brighter than any of them. Nor, of any breath, is what is
/// three times as bright within its first three blocks out of the room's noise held back as it: the hiss of "seven"
/// said after a run of knocks, which had not died away by the end of its wait, is 10 to 30 times brighter than the
/// knocks in its first two blocks, the second a little softer than the first, while the next knock is as dull as the
/// last, and a sneeze's "choo", far brighter than the "ah" drawn in before it, bursts out of that "ah" and not out of
/// the room. What is learnt of breath from such a block is as before: keys that jingle are bright in every burst, and
/// leave the breaths remembered that they left before. A short breath rises out of the
/// room's noise at once, within a block or two, to about its loudest, and comes back so. What rises out of that noise
/// shaped as it, but from 10 dB and more below that loudest, or for more than a block longer than the breath took to
/// reach it, or a third as bright as it, is a new sound: a word whispered after a cough or a clap in a room is breath
/// as they were, and has no voiced syllable to wait for, but it swells out of the room from far below a cough, and is
/// duller than a clap. Nor is what has risen, block after block, for as long as the breath took to reach its loudest,
/// and stands 4 dB above that loudest: a sniff comes back rising as long as it did, and as high to within the 2 dB or
/// so by which chance lifts or lowers the loudest 10 ms of a burst of noise, while a word whispered after it rises out
/// of the room just as the sniff did, as soft and shaped as it, but goes on swelling into its vowel. The
/// blocks of its onset that were held back as the sniff, and would have been voice otherwise, then count as voice, so
/// that its talk begins as it would have after the room alone. Nor, of any breath, is what has risen out of the room's
/// noise for three blocks or four, block after block, and grown brighter with each, by a fifth and more since the
/// first: a sniff, a long breath or a yawn swells as a whole, its balance of low and high as it was, and a breath heard
/// again rises so; a word whispered after it, or the breathed /h/ of a word said in a deep or a creaky voice, rises out
/// of the room shaped as that breath, as soft as its first blocks were, but its hiss grows brighter as its first
/// syllable swells. A sneeze's "choo" bursts at once to its loudest and does not go on rising.
/// A burst of breath that the room's noise would mask, as a cough or a sniff 15 to 25 dB above a quiet room's noise,
/// earns the bonus for that noise rather than for its shape, and each of its chance peaks would open it, where a voice
/// that far above the noise repeats on its own within 200 ms. Such a burst is taken for breath too, and remembered with
/// its envelope; the noise of a rumbling room swells 10 dB above its quietest 10 ms by chance, so only what stands 15
/// dB above them is taken for a burst. A key's click is over within a few milliseconds, and the 30 ms analysed around
/// it lie up to 5 dB below the 10 ms that it sounds in, so in a room whose noise is steady, half of its last second
/// within 8 dB of its quietest 10 ms, a burst stands out by the louder of the two where those 10 ms hold two thirds of
/// the 30 ms and more: a soft key in an office is then heard as the burst it is, not as one only where the room's noise
/// happens to help. A breath swells over many blocks, each little louder than the 30 ms around it, and is judged by its
/// 30 ms: taken for a burst one block early, the soft breath of a nose would be remembered, and a whisper said after it
/// taken for that breath again. How a burst swells, as a yawn does, is followed from where its 30 ms stand out. Where
/// the noise itself comes in bursts, as a boiling kettle's bubbles do, most of its 10 ms lie 10 dB and more above its
/// quietest, and a bubble that fills one of them is of that noise, no burst out of it: taken for breath, it would make
/// a word said over the kettle, whose blocks are shaped much as the kettle's own, a breath heard again, and shut it
/// out. What then comes back shaped as a breath heard, 10 dB and more above that noise, is no sound that the noise
/// masks, and takes no bonus at all. Such a noise leaves breath after breath to be learnt, more than are kept, where a
/// cough, a sneeze or a blow in a quiet room leaves one or a few. And a bubble's chirp glides, its chance peaks landing
/// on a new period in every block, while a voice's pulses hold theirs: in a noise that bursts so, where the two blocks
/// before repeated at one pitch, as a word's vowel rising out of the bubbles does, what comes is no breath heard again,
/// however it is shaped. Over a kettle as loud as the word, "seven" in a deep voice opened so 16 blocks sooner. The
/// ring that a blow or a chord leaves holds its pitch too, and is held back as before: a hammer, a piano's low chord or
/// a sneeze teaches only one breath or a few.
/// A cough, a sniff or a sneeze is over within the 200 ms that it is waited on: by then it has died 10 dB below its
/// loudest. A cough that stands only some 10 dB above a rumbling room cannot die so far, but by then it has sunk back
/// into the rumble, one of its last three blocks less than 3 dB above the level that the rumble keeps below for half
/// of the last second, and it is as short. In a fit of coughing or a run of sniffs the next follows within the hold of
/// the first one's opening, where everything would earn the whole bonus, and each of them would hold the talk on: a
/// fit of coughs far away in a rumbling room held it open so. A sound shaped as such a short breath, at about its
/// level, earns within a talk only what it would outside one. A whispered word is a talk of breath too, but its
/// syllables run on into one another past 200 ms, so what it is remembered by has not died away, and its talk keeps
/// the whole bonus, as a voice's does.
/// A key's click or a cough that stood out of the room's noise, shaped as a breath heard, stays in the 30 ms analysed
/// for two blocks after its last, and where those 30 ms are back within the room's own noise its tail's chance peaks
/// are new at every period: typed in an office, key after key held the talk on so. No voice that the noise masks is
/// heard there: the sound that stood out of it has only just ended. Such blocks earn no bonus.
/// A cough in a fit of them comes back with the shape of the first, but as it dies away the chance ripple of its
/// envelope may take it 5 dB from that shape for a block or two, and each such block would earn the whole bonus of
/// the talk that the first cough opened. So once a block is taken for a short breath heard, the blocks after it that
/// only fall, each quieter than the one before, are of that breath too. The first block of a word said after it that
/// does not fall, as a vowel rising out of its breathed onset or holding its level, is the word's again. Nor are such
/// blocks a voiced syllable, however well they repeat: as a cough dies away, the chance peaks of its tail may repeat
/// as well as a syllable's do for three blocks running, and taken for one, they made the breath heard forgotten, and
/// the next cough open it again. A syllable of a word said after it has a block that does not fall.
/// In a rumbling room the rumble fills the band below a cough's, and what the whitening leaves of the edge between
/// them may repeat by chance at 0.4 to 0.5 in a few blocks running, without any bonus, as a voice in noise does. A
/// block of a short breath heard, or dying from one, is voice only where it repeats as a voiced syllable does on its
/// own: the vowel of a word said after a cough is shaped otherwise, and a breathed onset shaped as the cough waits for
/// its syllable. So is the block after one that repeats so, though its own repeat dips as the vowel ends: over a
/// kettle on the boil, whose bubbles are short breaths heard, a word's blocks are shaped as they are, and its vowel
/// may repeat so for only two blocks running. And so is a block that holds the pitch of the block before it and
/// repeats better than that block did: as a vowel rises out of the bubbles, its pulses settle at one period, each
/// block repeating better than the last until they reach a syllable's strength, while the edge of a cough repeats best
/// at its burst and less in each block after it, as the cough dies away.
/// A breath that had not died away by the end of its wait may still be swelling, as the "ah" a sneeze draws in does
/// for half a second, and it is the same burst for as long as each block keeps its shape and its level, within the
/// ripple of 10 ms of noise, 3 dB below its loudest since: such a block earns within a talk only what it would
/// outside one. A whispered word's level falls as each syllable ends, and its talk keeps the whole bonus from then on.
/// What bursts out of such a breath with its shape, louder than it, as the "choo" does, is a new burst by the level
/// test, and it waits for its syllable, earning meanwhile what it would outside a talk: a breathed onset becomes a
/// voiced syllable within 200 ms, while the second burst of a sneeze is noise, as its first was.
/// A noise that starts 10 to 20 dB above an office's or a rumbling room's own noise lies within 20 dB of the quietest
/// 10 ms of the last second, which the room gave, and would earn the bonus for the noise that may mask a voice. But the
/// noise that would mask one there is its own, and no voice begins in it: it stands out above what has sounded in the
/// last half second in most of the band, six bands of ten and more, and between the partials of whatever period its
/// chance peaks are read at as much as at them. A voice that begins over a noise is new at its partials alone, and the
/// noise goes on between them as it sounded; over a noise that fills only the band below it, as a car's, it is new
/// above that noise, but still not between its partials. A period of a block that is so new all over earns only what
/// its shape earns. In a rumbling room a word's breathed onset is new in most of the band too, and between the
/// partials of whatever period it is read at, as the rumble leaves the band above its own nearly empty; and there the
/// rumble hides what shapes the onset. But the rumble goes on in its own low bands as it sounded, and they hold most
/// of the power that the room has sounded lately. A noise that starts there rises above the room's noise in those
/// bands as well, as a louder rumble does, in bands that hold a quarter of that power and more. So a block that leaves
/// the rumble as it sounded is no noise that starts where it is a word's onset: it has burst 15 dB out of the room's
/// noise, within its first 30 ms out of it. A sneeze across the room stays below that, and a breath drawn in, as the
/// "ah" of a sneeze, swells out of the rumble for longer before it does.
constexpr std::size_t syllable_blocks = 3;
constexpr std::size_t syllable_wait_blocks = 20;
constexpr std::size_t breath_remembered_blocks = 500;
constexpr float unlike_a_breath_db = 5.0F;
constexpr double burst_above_room_share = 31.6;
constexpr double steady_room_share = 6.3;
constexpr double click_share = 2;
constexpr float louder_than_a_breath_share = 10;
constexpr float brighter_than_a_breath_share = 3;
constexpr float far_below_a_breath_share = 10;
constexpr float above_a_breath_share = 2.5F;
constexpr std::size_t bright_onset_blocks = 3;
/// A word's onset that has risen out of the room's noise for this many blocks, each as bright as the one before or
/// brighter, and by this share brighter than the first, is no breath heard again.
constexpr std::size_t brightening_blocks = 3;
constexpr float brightened_share = 1.2F;
constexpr float died_away_share = 10;
constexpr float swelling_share = 2;
constexpr std::size_t back_in_the_room_blocks = 3;
constexpr float back_in_the_room_share = 2;
/// A block that holds, over the whole band, thirty times its power within the band analysed, as a clink's or a jingle's
/// does, is bright far beyond any voice: a vowel's power lies within that band, and no room's noise is so bright.
constexpr float bright_as_a_clink_share = 30;

constexpr double masked_above_decades = 2.0;
constexpr double unmasked_above_decades = 2.5;
constexpr double shaped_gain_db = 3;
constexpr float no_formant_db = 4;
constexpr float lone_formant_db = 4;
constexpr float new_all_over_share = 0.6F;
constexpr float rumble_drowned_share = 0.25F;
constexpr std::size_t onset_blocks = 3;

} // namespace

Voice_Detector::Bonus_Share Voice_Detector::novelty_bonus_share(double power) {
    const double background = std::max<double>(*std::ranges::min_element(m_block_powers), digital_noise_power);
    const auto ramp = [](double value, double none, double full) {
        return static_cast<float>(std::clamp((value - none) / (full - none), 0.0, 1.0));
    };
    const float masked = ramp(std::log10(power / background), unmasked_above_decades, masked_above_decades);
    const float formant =
        m_after_quiet ? m_formant : std::max(std::min(m_formant, m_formant_before), m_formant - lone_formant_db);
    const float shape =
        std::min(ramp(m_shaped, flat_gain_db, shaped_gain_db), ramp(formant, no_formant_db, formant_db));
    m_voice_shaped = shape > masked;
    m_share_unless_breath = std::max(masked, shape);
    // What stands out of the room's noise is a sound of its own, which that noise hardly masks.
    const bool out_of_the_room = masked > 0 && power >= room_noise_share * background;
    const double burst_power = burst_above_room_share * background;
    const bool only_its_click = masked > 0 && power < burst_power && m_block_powers.back() >= burst_power &&
                                m_block_powers.back() >= click_share * power && in_a_steady_room(background);
    m_like_a_burst = m_voice_shaped || (masked > 0 && power >= burst_power) || only_its_click;
    m_only_its_click_stood_out = only_its_click && !m_voice_shaped;
    // Within a talk, what stands clear of the room's noise without a voice's shape would earn the talk's whole bonus:
    // a cough that comes back within the talk that the last one opened, 25 dB above a rumbling room, is shaped within
    // the band as that cough was, but its envelope climbs to no formant there. It is compared as the rest are.
    const bool clear_in_a_talk = m_talk_begun && masked == 0;
    bool bright_onset = false;
    // Within the hold of a syllable, a sound of a voice's shape is of its talk, and is not compared.
    if ((m_voice_shaped || out_of_the_room || clear_in_a_talk) &&
        (breath_remembered() || m_breath_blocks != never_heard || m_blocks_since_syllable > hang_over_blocks)) {
        hear_envelope();
        m_like_a_breath = breath_remembered() && like_a_breath_heard(false);
        m_like_a_short_breath = m_like_a_breath && like_a_breath_heard(true);
        bright_onset = m_like_a_breath && !like_a_breath_heard(false, true);
    }
    m_short_breath_dying = m_like_a_short_breath || (m_short_breath_dying && m_blocks_since_syllable != 0 &&
                                                     m_block_powers.back() < m_block_powers.end()[-2]);
    if (power < room_noise_share * background && m_blocks_since_breath < window / analysis_frames) return {0, 0};
    // Where such a bright sound rings above the band while within it the block lies in the room's noise, as cutlery
    // clinking across an office does, what repeats within the band is the room's noise, and nothing there begins.
    if (!m_talk_begun && m_breadth >= bright_as_a_clink_share && blocks_out_of_the_room() == 0) return {0, 0};
    // What is learnt of breath is the same either way; only the verdict spares a bright onset.
    const bool like_a_breath = m_like_a_breath && !bright_onset;
    const bool held_back = m_like_a_short_breath || m_short_breath_dying || (m_breath_sounding && like_a_breath) ||
                           (m_burst_out_of_a_breath && m_breath_blocks != never_heard) ||
                           (m_talk_opened && swells_unbroken());
    if (m_talk_begun && !held_back) return {1, 1};
    const auto pitches = std::span(m_pitches).last<2>();
    const bool of_bursting_noise = m_breaths_heard > m_breaths.size();
    // A vowel that holds its pitch is no brighter than a voice is; keys that jingle on and on teach breath after breath
    // as bubbles do, but the chance peaks of their bright bursts may hold a pitch for two blocks too.
    const bool pitch_held = of_bursting_noise && pitches[0] > 0 && same_pitch(pitches[0], pitches[1]) &&
                            m_breadth < bright_as_a_clink_share;
    const bool onset_over_a_rumble = m_floor.share_of_lasting_power_new() < rumble_drowned_share &&
                                     power >= burst_power && blocks_out_of_the_room() <= onset_blocks;
    const bool new_all_over = m_floor.share_of_bands_new() >= new_all_over_share && !onset_over_a_rumble;
    const float masked_unless_new = new_all_over ? 0.0F : masked;
    if ((!like_a_breath || pitch_held) && !held_back)
        return {std::max(masked, shape), std::max(masked_unless_new, shape)};
    if (out_of_the_room) return {0, 0};
    return {masked, masked_unless_new};
}

float Voice_Detector::middle_power() const {
    auto powers = m_block_powers;
    const auto middle = powers.begin() + powers.size() / 2;
    std::ranges::nth_element(powers, middle);
    return *middle;
}

bool Voice_Detector::in_a_steady_room(double background) const {
    return middle_power() <= steady_room_share * background;
}

bool Voice_Detector::back_in_the_room() const {
    const auto latest = std::span(m_block_powers).last<back_in_the_room_blocks>();
    return *std::ranges::min_element(latest) < back_in_the_room_share * middle_power();
}

bool Voice_Detector::in_a_breaths_tail() const {
    return m_blocks_since_breath < window / analysis_frames && blocks_out_of_the_room() == 0;
}

bool Voice_Detector::breath_remembered() const {
    return m_blocks_since_breath <= breath_remembered_blocks;
}

void Voice_Detector::hear_envelope() {
    m_envelope = block_envelope();
    m_envelope_heard = true;
}

std::size_t Voice_Detector::blocks_risen(bool out_of_the_room) const {
    const double background = std::max<double>(*std::ranges::min_element(m_block_powers), digital_noise_power);
    const auto in_the_room = [&](float power) { return power < room_noise_share * background; };
    if (in_the_room(m_block_powers.back())) return 0;
    std::size_t risen = 1;
    for (std::size_t k = m_block_powers.size() - 1; k > 0; --k, ++risen) {
        if (in_the_room(m_block_powers[k - 1])) return risen;
        if (m_block_powers[k] <= m_block_powers[k - 1]) return out_of_the_room ? 0 : risen;
    }
    return out_of_the_room ? 0 : risen;
}

std::size_t Voice_Detector::blocks_out_of_the_room() const {
    const double background = std::max<double>(*std::ranges::min_element(m_block_powers), digital_noise_power);
    const auto in_the_room = [&](float power) { return power < room_noise_share * background; };
    const auto last_in_the_room = std::find_if(m_block_powers.rbegin(), m_block_powers.rend(), in_the_room);
    return static_cast<std::size_t>(last_in_the_room - m_block_powers.rbegin());
}

bool Voice_Detector::like_a_breath_heard(bool only_short, bool sparing_bright_onsets) const {
    const float power = m_block_powers.back();
    const std::size_t risen = blocks_risen(true);
    const std::size_t out = blocks_out_of_the_room();
    const bool brightening = risen == out && out >= brightening_blocks && out <= m_breadths.size() &&
                             std::ranges::is_sorted(std::span(m_breadths).last(out)) &&
                             m_breadth >= brightened_share * m_breadths.end()[-static_cast<std::ptrdiff_t>(out)];
    if (brightening) return false;
    for (std::size_t breath = 0; breath < std::min(m_breaths_kept, m_breaths.size()); ++breath) {
        const bool short_breath = m_breath_short[breath];
        const bool brighter = m_breadth > brighter_than_a_breath_share * m_breath_breadth[breath];
        const bool rises_otherwise =
            (sparing_bright_onsets && out > 0 && out <= bright_onset_blocks && brighter) ||
            (short_breath && risen > 0 &&
             (risen > m_breath_rise[breath] + 1 || far_below_a_breath_share * power < m_breath_loudest[breath] ||
              brighter_than_a_breath_share * m_breadth < m_breath_breadth[breath] ||
              (risen >= m_breath_rise[breath] && power > above_a_breath_share * m_breath_loudest[breath])));
        if ((!only_short || short_breath) && !rises_otherwise &&
            power <= louder_than_a_breath_share * m_breath_loudest[breath] && (!short_breath || !brighter) &&
            distance(m_envelope, m_breaths[breath]) < unlike_a_breath_db)
            return true;
    }
    return false;
}

std::size_t Voice_Detector::short_breath_risen_as() const {
    for (std::size_t breath = 0; breath < std::min(m_breaths_kept, m_breaths.size()); ++breath) {
        if (m_breath_short[breath] && m_burst_peak_rise <= m_breath_rise[breath] + 1 &&
            m_burst_peak <= above_a_breath_share * m_breath_loudest[breath] &&
            far_below_a_breath_share * m_burst_peak >= m_breath_loudest[breath])
            return breath;
    }
    return m_breaths.size();
}

bool Voice_Detector::out_of_a_drawn_breath() const {
    const std::size_t latest = (m_breaths_kept - 1) % m_breaths.size();
    return m_breaths_kept > 0 && !m_breath_short[latest] &&
           distance(m_envelope, m_breaths[latest]) < unlike_a_breath_db;
}

void Voice_Detector::hear_syllable() {
    constexpr std::size_t never = never_heard;
    const bool repeats = m_own_strength >= syllable_correlation;
    const bool breath_falling = m_short_breath_dying && m_block_powers.back() < m_block_powers.end()[-2];
    m_syllable_run = repeats ? m_syllable_run + 1 : 0;
    m_breath_falling_run = repeats && breath_falling ? m_breath_falling_run + 1 : 0;
    const bool syllable = m_syllable_run >= syllable_blocks && m_breath_falling_run < m_syllable_run;
    m_blocks_since_syllable = syllable ? 0 : m_blocks_since_syllable + 1;
    if (m_blocks_since_syllable == 0) {
        m_swell_blocks = never;
        m_swell_waits = false;
        m_breath_blocks = never;
        m_blocks_since_breath = never;
        m_breath_sounding = false;
        return;
    }
    if (m_swell_blocks != never) {
        const bool kept = keeps_swelling();
        const bool again = !kept && swells_again();
        if (again) m_swell_loudest = 0;
        m_swell_blocks = kept ? m_swell_blocks + 1 : again ? 0 : never;
        m_swell_loudest = std::max(m_swell_loudest, m_block_powers.back());
    }
    if (m_breath_blocks != never) {
        ++m_breath_blocks;
    } else if (m_like_a_burst && !m_like_a_breath && m_blocks_since_syllable > hang_over_blocks &&
               !in_a_breaths_tail()) {
        m_breath_blocks = 0;
        m_burst_envelope = {};
        m_burst_shaped_blocks = 0;
        m_burst_heard_blocks = 0;
        m_burst_new_blocks = 0;
        m_burst_rose_out_of_the_room = blocks_risen(true) > 0;
        m_burst_peak = 0;
        m_burst_peak_rise = 0;
        m_burst_loudest = 0;
        m_burst_breadth = 0;
        m_burst_rise = 0;
        m_swell_waits = true;
    }
    if (m_swell_waits && m_breath_blocks != never && m_like_a_burst && !m_only_its_click_stood_out) {
        m_swell_waits = false;
        m_swell_blocks = 0;
        m_swell_loudest = m_block_powers.back();
        // A breath drawn slowly out of a rumble stands out of it as a burst only well after its rise began, and has
        // swelled unbroken since, as a yawn does: its swell is followed from that rise.
        if (m_rumbles) {
            const std::size_t risen = swelled_out_of_the_room();
            if (risen > 0) {
                m_swell_blocks = risen - 1;
                m_swell_loudest = *std::ranges::max_element(std::span(m_block_powers).last(risen));
            }
        }
    }
    if (m_breath_blocks != never && m_like_a_burst) {
        ++(m_like_a_short_breath ? m_burst_heard_blocks : m_burst_new_blocks);
        if (m_block_powers.back() > m_burst_peak) {
            m_burst_peak = m_block_powers.back();
            m_burst_peak_rise = blocks_risen(false);
        }
    }
    // In a rumbling room a burst's first block, whose 30 ms still hold the rumble before it, may be shaped unlike the
    // breaths heard, and the rest of it as they were: learnt from its blocks unlike them alone, its onset and its tail,
    // it would be remembered by a shape that no burst has, and the next taken for none heard. Elsewhere only those
    // blocks are learnt: a boiling kettle's bubbles, learnt whole, held back a word said over it.
    if (m_breath_blocks != never && m_like_a_burst && (!m_like_a_breath || m_rumbles)) {
        if (!m_envelope_heard) hear_envelope();
        if (m_breath_blocks == 0)
            m_burst_out_of_a_breath = m_talk_begun && m_blocks_since_breath == 0 && out_of_a_drawn_breath();
        std::ranges::transform(m_burst_envelope, m_envelope, m_burst_envelope.begin(), std::plus<>());
        ++m_burst_shaped_blocks;
        if (m_block_powers.back() > m_burst_loudest) {
            m_burst_breadth = m_breadth;
            m_burst_rise = blocks_risen(false);
        }
        m_burst_loudest = std::max(m_burst_loudest, m_block_powers.back());
    }
    // What has not become a syllable in time was breath, and its shape is remembered; so is each sound of a shape
    // remembered.
    const bool became_breath = m_breath_blocks == syllable_wait_blocks;
    const float power = m_block_powers.back();
    const bool died_away = died_away_share * power < m_burst_loudest || (m_rumbles && back_in_the_room());
    // A burst that rose out of the room's noise, was, for most of its blocks, a short breath remembered, and rose as
    // long and as high as it did, is that breath come back. Learnt again from its blocks unlike it alone, its onset,
    // whose 30 ms still hold the room before it, it would be remembered by a shape that no burst has, and would push
    // the breath that it was out of memory, until the next sniff or cough came back as none heard and opened it
    // again. It is heard, and teaches only how long it rose: sniffs that each rise a block longer than the one kept
    // are heard again, and the one after them, a block longer still, would otherwise be new. One that rose longer
    // still or higher is learnt, as the next may rise so too.
    const std::size_t risen_as =
        !m_rumbles && m_burst_rose_out_of_the_room && m_burst_heard_blocks > m_burst_new_blocks && became_breath
            ? short_breath_risen_as()
            : m_breaths.size();
    if (risen_as < m_breaths.size()) {
        ++m_breaths_heard;
        m_breath_rise[risen_as] = std::max(m_breath_rise[risen_as], m_burst_peak_rise);
        m_breath_blocks = never;
    } else if (became_breath) {
        if (!breath_remembered()) m_breaths_heard = m_breaths_kept = 0;
        ++m_breaths_heard;
        const std::size_t kept = m_breaths_kept++ % m_breaths.size();
        m_breath_loudest[kept] = m_burst_loudest;
        m_breath_breadth[kept] = m_burst_breadth;
        m_breath_rise[kept] = m_burst_rise;
        m_breath_short[kept] = died_away;
        std::ranges::transform(m_burst_envelope, m_breaths[kept].begin(),
                               [&](float sum) { return sum / static_cast<float>(m_burst_shaped_blocks); });
        m_breath_blocks = never;
    }
    if (became_breath) {
        m_breath_sounding = !died_away;
        m_breath_top = std::max(m_burst_loudest, power);
    } else {
        m_breath_sounding = m_breath_sounding && m_like_a_breath && swelling_share * power >= m_breath_top;
        m_breath_top = std::max(m_breath_top, power);
    }
    m_blocks_since_breath = became_breath || m_like_a_breath ? 0 : m_blocks_since_breath + 1;
}

} // namespace com::zentravox::audio
