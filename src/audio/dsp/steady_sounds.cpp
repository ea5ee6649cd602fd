#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <tuple>
#include <utility>

#include "audio/dsp/block_format.hpp"
#include "audio/dsp/high_pass.hpp"

namespace com::zentravox::audio {
namespace {

/// A machine's motor turns at one speed, so its pitch holds still to within a percent from block to block, where a
/// voice's wanders, even on a held vowel; and a motor's partials ring above a rush of air, which the whitening takes
/// little from, where a voice's formants lose about 8 dB and more. A sound whose pitch, or a whole multiple of it, has
/// come back in 10 of the last 50 blocks that repeated at all, and which has been as flat as noise for the last 50 ms,
/// is taken for a machine: only partials that are nearly all new count then. A voice over the machine has a pitch of
/// its own. A voice an octave or more under the machine has that pitch too, a whole multiple of the machine's, and half
/// or more of its partials fall on the machine's; but those between them are its own, and nearly all new, where the
/// machine's blocks read at a multiple of its period hold only the noise there. So a block read at a multiple of the
/// machine's period whose partials between the machine's are nearly all new is no machine's: "Yes." said an octave
/// under a wandering motor 10 dB quieter than the word opened so 7 blocks sooner.
/// Over a rumbling room, or where the motor's own partials fall away as they rise, the whitening takes as much from a
/// machine as from a voice, 10 dB and more, but the machine's envelope climbs to no formant: it only falls, or ripples
/// between its partials. A voice climbs 6 dB and more to the formants of each vowel. So a sound that holds its pitch
/// so and has climbed to no formant over the last 50 ms is a machine too. And whatever its pitch does, so is a sound
/// that goes on with a talk once nothing has climbed to a formant for 300 ms: a motor under load, whose speed wanders
/// by some percent with what it drives, keeps its partials new, but no one speaks for 300 ms without a vowel. Only a
/// talk that has gone on for 100 ms is judged so: a word said after a rumble or a hiss begins as it would without
/// them, and its first vowel has climbed above them by then, in a rumble 5 dB below it too.
constexpr std::size_t machine_pitch_blocks = 10;
constexpr float flat_as_noise_db = 5;
constexpr float shape_smoothing = 0.2F;
constexpr std::size_t formantless_machine_blocks = 30;
constexpr std::size_t formant_wait_blocks = 10;
/// A drum machine's kick, struck again every 10 ms, buzzes at one pitch for half a second, and is taken for a machine
/// once its pitch has come back in 10 blocks; but the blows' clicks move the peak that its period is read at by up to
/// 5%, and a block read so far off has too few of the others at its pitch to be a machine's: one such block in a few
/// kept the talk that the kick's onset opened going for the whole buzz. A voice whose pitch the machine's is taken
/// for glides away from it, or climbs to the formant of its vowel. So within a talk once taken for a machine, a block
/// read within 5% of the machine's pitch, or of a whole multiple of it, that climbs to no formant, over 50 ms or in
/// itself, is the machine still.
constexpr float machine_reading_share = 0.05F;
/// What sounds with a machine from its first beat, as the chord and the bass that a band strikes up with its drums, is
/// as new to the floor as a voice's partials for a few hundred milliseconds, and its blocks read at the machine's pitch
/// kept the talk that the onset opened going past its hold; a hi-hat's tick may move the period read off the machine's
/// for a few blocks, which then held the talk as a voice's. A voice said over the machine climbs to the formant of its
/// vowel. So within a talk once taken for a machine, a block read at its pitch, as above, that climbs to no formant is
/// the machine's however new it is; and once nothing in the talk has climbed to a formant for 200 ms, what goes on
/// with it climbing to none in itself either is the machine's whatever its pitch. A word's first block over the
/// machine climbs to its vowel's formant before the smoothed climb does.
constexpr std::size_t formantless_machine_talk_blocks = 20;
/// A motor's partials fall away from its lowest as they rise, however its speed wanders, so its envelope is highest at
/// its pitch and only ripples down above it; where it climbs, it climbs from 0 Hz to the pitch. A voice's envelope
/// climbs on above its pitch to the formant of its vowel. A vowel whose first formant lies on its pitch, as a high
/// voice's "ee" does, falls so steeply above it that the whitening takes 15 dB and more from it once it is under way,
/// where it takes about 7 dB at the most from a motor over the rush of its air. So a sound that has climbed to no
/// formant above its pitch for 300 ms, while the whitening took less than 10 dB, is taken for a machine as a sound that
/// has climbed to none at all is, and from then on what holds its pitch so is a machine whatever its envelope does
/// below the pitch. Until then a sound of a voice's shape is no machine, even where its smoothed climb above the pitch
/// lies under a formant's for a while: a word said over the motor climbs above the pitch to the formant of a vowel,
/// then falls back under it at a consonant or between two syllables, while the motor's pitch, or one that the voice's
/// is a whole multiple of, comes back in its blocks all the while. A short vowel said as loud as the motor, as the "e"
/// of "Yes.", may leave the whitening less to take than the motor alone, 4 dB and less, as the two mixed fill the gaps
/// between each other's partials; but its smoothed climb above the pitch reaches 8 dB and more, where the motor's
/// ripples about 1 dB. So within 500 ms of a motor heard (its pitch coming back while it held no formant above it for
/// 500 ms), a sound of a voice's shape climbing so above its pitch is no machine either. A cymbal or a plucked string
/// climbs as far above the pitch read in its ring, but no motor was heard before its blow. The smoothed climb takes
/// some 60 ms to reach a vowel's from the motor's, longer than the "e" of a deep voice's "Hello" lasts, and a vowel
/// whose partials beat against the motor's repeats too poorly in some of those blocks to begin a talk with the rest.
/// But a vowel climbs 8 dB above the pitch within a block or two of its onset, and stays above the motor's ripple, 5
/// dB, from one block to the next, where the motor reaches 5 dB in a single block now and then: two blocks running that
/// climb so, 5 dB and more each and 8 dB in one of them, within 500 ms of a motor heard, are a vowel over the motor
/// too, and a formant above the pitch heard: the 300 ms without one start again from them, so that the talk such a
/// vowel begins is not taken for a motor's at once for the motor's own wait before it. A motor just started has not
/// been heard so yet, and the talk its onset opens is judged as before. A vacuum cleaner's motor sounds in the rush of
/// its air, whose envelope above the pitch ripples as far as that by chance; but the whitening takes 2 dB and less from
/// that rush, and 3 dB and more from a vowel with or without a motor under it.
/// Once it has done so for 500 ms, beyond the talk that its onset opened and the hold of that talk, a block that climbs
/// less than 5 dB above its pitch begins no voice: between its partials above its pitch, a motor's envelope ripples by
/// less than that nearly always, while a voice said over it climbs above the pitch read, the motor's or its own, toward
/// the formant of its first vowel by more in its first voiced blocks.
constexpr float motor_flatness_db = 10;
constexpr float motor_ripple_db = 5;
/// An engine whose speed changes, as a chainsaw's or a motorbike's does, brings partials that are all new with each
/// change, and its pulses repeat as well as a voice's, but all the while its envelope climbs to no formant. At full
/// speed its harmonics crowd the voice's band and its envelope ripples between them, 3 to 9 dB a block: over 50 ms it
/// may reach a formant's climb for a few blocks, and now and then two blocks running climb 6 to 7 dB. A voice that
/// begins over it climbs 4 dB and more above what the engine climbed, and its vowels 8 dB and more. So once a sound has
/// held at no formant for a second, never at one for 80 ms, and repeated in 35 of the last 50 blocks, as an engine does
/// even while it idles on a low period that repeats less well, and noise only by chance, a block that climbs less than
/// 4 dB above what the sound climbed while it was last at no formant, and less than 8 dB, begins no voice. A word said
/// in noise, which masks the formants of its first blocks, begins as it would without the rule.
/// As the engine speeds up to full speed, its envelope ripples more than it did at a lower speed, and a single block
/// may climb 7 dB out of one that climbed 2, past the bound, at the pitch that the blocks before it were rising to and
/// at their level. A word said over the engine begins at a pitch of its own, a leap away from the engine's, or swells
/// the level past a decibel at once, or its vowel climbs to 8 dB and more. So a block whose pitch has risen from that
/// of the block before by less than a semitone, within a decibel of the loudest of the three blocks before, that
/// climbs less than 8 dB counts as climbing no further than the lesser of it and the block before: a formant holds
/// over the 20 ms that the two share. Under an engine slowing down, a word 5 dB below it may climb past the bound in
/// single blocks alone, as the engine's ripple does, and is judged block by block as before.
/// A low chord struck again while it still rings is heard so too: it climbs to no formant from one blow to the next,
/// and repeats as an engine does for the first half second of each ring; then it stands out of what was heard before it
/// only now and then, as it dies away, until the next blow brings its partials back at once, new again. So a sound
/// pitched as an engine within the last 3 s, that has held no formant since, is judged as one still sounding where the
/// whitening takes from a block as much as from the chord: a word said after it climbs to the formant of its first
/// vowel as one said over an engine does, and the hiss that may begin it, as flat as noise, begins it as before.
constexpr std::size_t formantless_sound_blocks = 100;
constexpr std::size_t engine_pitched_kept_blocks = 300;
constexpr std::size_t formant_held_blocks = 8;
constexpr std::size_t engine_pitched_blocks = 35;
constexpr float formantless_block_db = 4;
constexpr float vowel_climb_db = 8;
constexpr float vowel_flatness_db = 3;

/// A voice's level ebbs and swells with its syllables, several times a second, and falls between its words; even a
/// held vowel wavers in level as it goes, and it holds its pitch: it glides by a sixth at most in half a second. A
/// siren's wail or yelp, a drill or a blender changing speed, a trill hold the level of their whole sound within a
/// decibel while their pitch moves on by a quarter and more in half a second, or leaps between the multiples of a
/// pitch above any voice's. So where the whole sound's level has held within a decibel for the last 300 ms, and the
/// pitches of the last 50 blocks, each taken to the whole multiple or fraction of the newest that lies nearest to it,
/// span a quarter and more between their highest and their lowest tenth, the sound is no voice. The whole band is
/// weighed, not the voice's: a siren's partials cross the top of the voice's band as its pitch sweeps, which the level
/// there follows. But not below 100 Hz, where a room's rumble lies: under a siren far away, only 10 dB above a room
/// that rumbles, it heaves the whole level by more than a decibel within 300 ms, while the siren holds its own. A word
/// said over such a sound, down to 6 dB below it, swells the level past a decibel at once, above the rumble as well.
/// For the same reason nothing begins a voice where the level has held so: a voice begins with a swell of its level,
/// out of quiet or above what sounds, while a siren that leaps to its other note, or turns at the top of its wail,
/// brings new partials at the very level of the old ones. A voice that has begun goes on whatever its level does.
constexpr float steady_level_share = 1.26F;
/// A siren's tones, or a phone's trill, hold the whole level far stiller than the decibel that a voice must lift it by
/// to begin: within half a decibel for a second and more. A word said 5 or 10 dB below the siren lifts it by only a few
/// tenths of a decibel in its first syllable, while it already fills the valleys between the siren's partials, so that
/// the whitening takes less from its blocks than from any of the siren's in that second, wherever its sweep stood. So
/// where the level held within half a decibel for the second before the newest 100 ms, and those 100 ms rose 0.2 dB
/// above the loudest of it while the newest block is flatter than any of that second's, a voice begins as it does
/// where it has lifted the level a decibel. A siren or a trill that grows louder, as one drawing near does, keeps its
/// shape, and holds its level as before.
constexpr float still_swell_share = 1.047F;
constexpr std::size_t still_swell_blocks = 10;
/// A room's rumble, as of traffic or a building's air, lies below this, where its power heaves from block to block.
constexpr double rumble_hertz = 100;
constexpr float sweep_span = 1.25F;
constexpr std::size_t sweep_pitched_blocks = 10;

/// A phone's ringtone is a tune of notes, each held still and left by a leap of a semitone or more, and it comes back
/// to each of them to within a fraction of a percent as the tune repeats, where a voice glides from pitch to pitch and
/// never repeats a run of leaps as exactly. A block is a tune's where its pitch is the one a number of blocks before,
/// from 2 to 25, or a whole multiple of that one, and where in 15 of the last 25 blocks the pitch came back after that
/// many blocks across a leap; and so are the two blocks after it, where one note turns into the next, as long as they
/// sound one of the notes that the tune's blocks have rung. It is then taken for a machine's. A block between two notes
/// at a pitch of its own, not within a percent of any of those, is no note turning into the next: a word said over a
/// phone that trills between two notes has a syllable of its own whenever the phone's next note begins under it. A note
/// rung again is heard at its own period, the shortest that its block repeats nearly as well with; a block whose period
/// is two or more of a note's, and which does not repeat with the note's own, sounds a lower pitch than the note, as a
/// voice does whose pitch lies a whole number of times below it: that block is no note of the tune.
constexpr float leap_share = 0.05F;
constexpr float tune_pitch_share = 0.003F;
constexpr std::size_t tune_blocks = 25;
constexpr std::size_t longest_tune = 25;
constexpr std::size_t tune_repeats = 15;
constexpr std::size_t between_notes_blocks = 2;
/// A phone rings in bursts, with pauses of up to 4 s between them: the notes of a tune heard in the last 7 s are
/// its own where they ring again, and never count as voice.
constexpr std::size_t tune_remembered_blocks = 700;

/// A phone's tune leaps from note to note without a break and at one level, its notes pure tones of a few partials,
/// which the whitening takes 19.5 dB and more from; it may begin its first notes at the very moment the phone rings,
/// and on a note too high or too fleeting to be heard again before the talk its onset opened has gone on. A voice's
/// level moves with its syllables by more than a decibel within 100 ms, and even as it sings one note legato into the
/// next at one level, the whitening takes less than 15 dB from its pulses; a siren's tone is as pure as a phone's note
/// now and then, up to 19 dB, but it glides from pitch to pitch, or leaps between the multiples of its period. So in a
/// talk, where the whole sound's level has held within a decibel for 100 ms, a block as pure as a phone's note, with
/// partials new enough to begin a voice, on a note that has sounded for two blocks (read as single sines or not), that
/// leapt to it by a twentieth and more from the pitch before it, and whose pitch none of those blocks sounded before
/// the note began (nor a whole multiple of it, to within 3%), begins a tune, where at least a quarter of the whole
/// sound's power lies in the band analysed (the beep of a smoke alarm lies far above it, and what the band holds of
/// it is no note), and where the block's strongest partial lies at one of the three lowest partials of the pitch read:
/// a pitch read awry, as at a voice's first pulse beside the tune, explains no note. The tune is its notes: the pitches
/// they were read at, to within 3% (a semitone is 6%), and the partials at the whole multiples of each note's
/// strongest. From then on, a block within a decibel of the level the tune held, read as a single sine, or on one of
/// the tune's notes (or as pure as one) with two fifths and more of what is new in it at that note's partials, is a
/// note of it, no voice; so is a block on one of its notes, as new, as the tune pauses, as a phone does between its
/// rings, up to 4 s below that level. A voice said over it sounds on a pitch of its own, its formants between the
/// note's partials, and a word louder than the tune rises above its level: that ends the tune, and its partials are
/// forgotten before that block is judged, so that the word's novelty is its own.
/// In a room that rumbles 20 dB under the phone, the rumble's rush stays in what the whitening leaves of each note,
/// so that it takes only 17.5 to 19 dB from the note; and a note's first block, where the note before still sounds,
/// may read at the new note's pitch before the next block, between the two, reads at another. So a note from 18 dB on
/// begins a tune where it has been read at its pitch for four blocks, and a lone block at another pitch between two of
/// the note's is of the note. In a quiet room a phone's note is a single sine, 21 dB pure and more, and is read at no
/// pitch: a word said under it, from its first hiss, takes the note down to 18 or 19 dB and lets its pitch be read, so
/// that a note read for a block or two under that bar is the word's onset, no tune's. A note above the periods
/// sought, as a ringtone's top note, reads at the shortest of them or at a multiple of its period: in a tune that
/// plays, at its level, a block read within half a percent of the shortest period is a note of it too.
/// A word said under the tune, quieter than it, keeps within a decibel of its level, and its partials that fall on the
/// bands of the tune's partials are drowned there by the notes, so that it is no more new than the tune until its
/// vowel lifts the level. It is read at a pitch of its own: none of the notes' nor a multiple of one; the block's
/// strongest partial is still the tune's note, at none of the three lowest partials of the word's pitch; the pitch
/// glides from block to block, where a note of the tune, even one not yet learnt, holds within a tenth of a percent;
/// and two fifths and more of what is new in the block lies at the word's partials. Such a block is as new as its
/// partials off the tune's bands are.
constexpr std::size_t tune_held_blocks = 10;
constexpr float tune_note_novelty = 0.3F;
constexpr float tune_note_shaped_db = 19.5F;
constexpr float tune_begun_shaped_db = 18.0F;
constexpr std::ptrdiff_t tune_read_note_blocks = 4;
constexpr float shortest_period_read = static_cast<float>(Voice_Detector::analysis_rate) / 400 * 1.005F;
constexpr float note_leap_share = 0.03F;
constexpr std::size_t tune_paused_blocks = 400;
constexpr float tune_note_share = 0.03F;
constexpr float tune_new_share = 0.4F;
constexpr float tune_breadth = 4;

/// A phone that beeps, as a ring or a busy signal does, sounds each beep on one pitch, held to within a tenth of a
/// percent from the beep's first 100 ms on, and its partials come back beep after beep. A voice never begins a
/// syllable so still: it glides into its pitch, and even a held vowel wavers more as it begins, or moves on within
/// 100 ms where a high voice holds still for a moment. Such a note is no voice while it holds still, from 80 ms on,
/// not counting the blocks taken for a single sine. Where it held still from its first 50 ms on, from 120 ms on the
/// floor remembers its partials for a while, as though they had sounded steadily. A beep too high for the periods
/// sought is read at a multiple of its period, and in a rumbling room at a stray one, a little off, for its first 50
/// to 200 ms before it settles: a note that settles so late is remembered too, where the whole sound has held its
/// level to within half a decibel while the note held still, as a beep's does, so that the next beep is no longer
/// new. A beep far off in a rumbling room may never settle: it goes on being read now at the stray period, now at a
/// multiple of its own, which bear no whole ratio to each other, and the rumble moves each reading by up to 0.03
/// samples about its mean, more than a tenth of a percent of a period as short as the stray one. So each reading of a
/// note is held to within a tenth of a percent of the mean of those before it at its period, or in a rumbling room to
/// within 0.03 samples where that is more, and the note is followed at two periods: once it has held for two blocks,
/// and until it has held for as long as a beep's is remembered after, a block read at a second period that bears no
/// whole ratio to the first is of the same note, though it does not count as held. Further off still, the rumble has
/// a beep read at four periods and more within one beep, and at readings of its first a little more than 0.03 samples
/// off: where the level above the rumble has held within a decibel for the last 60 ms, as a beep's does and a voice
/// rising over one or a far chime's dying ring does not, and stands no more than 35 dB above the quietest of the last
/// second, as a beep across the room does and a piano's note struck near by, whose readings wander as little, does not,
/// the note is followed at up to four periods, and a reading a little off its first takes a place of its own. A voice
/// read at twice or half its pitch, or a word said as the beep stops, begins a note of its own. A bell's ring beats and
/// dies as it holds its pitch, and a word said after it would find its partials taken; a siren's tone sounds on and on,
/// with no onset for the note to settle after.
constexpr float still_pitch_share = 0.001F;
constexpr float still_reading_in_a_rumble_samples = 0.03F;
constexpr std::size_t read_elsewhere_after_blocks = 2;
constexpr float whole_ratio_share = 0.03F;
constexpr std::size_t still_note_blocks = 8;
constexpr std::size_t remembered_note_blocks = 12;
constexpr std::size_t still_from_blocks = 10;
constexpr std::size_t remembered_from_blocks = 5;
constexpr std::size_t remembered_late_from_blocks = 20;
constexpr float still_level_share = 1.12F;
constexpr std::size_t still_level_blocks = 6;
constexpr float far_off_share = 3162;

/// A drum machine's kick, struck again every 10 ms as it lasts, or a synthesiser's bass note, buzzes at one pitch and
/// one level for as long as it lasts, as a machine does, then stops; on the next beat it comes back at both, with
/// partials that are new again once the floor has let them go, and would open it on every beat. A word said after such
/// a sound begins at a pitch or a level of its own, and its first voiced block climbs to a formant, where the sound's
/// climbs to none. So once a machine has held its level within 2 dB for 300 ms in the band (the hi-hats over a kick
/// tick high above it) and has then fallen 10 dB below it, a block that rises back within 100 ms of that fall to
/// between 6 dB below and 2 dB above that level, at its pitch to within 3% (or at two or three of its periods, or a
/// half or a third of one, as a chord's blocks are read at one or another), and climbs to no formant, brings the sound
/// back; so do the blocks after it while they keep that level, up to 300 ms after the fall. They are no voice, unless
/// a voice was already under way as the sound fell. The sound is remembered for 2 s after it last held or came back.
/// In a rumbling room the rumble heaves the band's level by another decibel under the kick: there it holds within 3 dB.
constexpr float steady_band_share = 1.6F;
constexpr float steady_band_in_a_rumble_share = 2;
constexpr float steady_smoothing = 0.2F;
constexpr float steady_back_pitch_share = 0.03F;
constexpr float steady_most_periods = 3;
constexpr std::size_t steady_remembered_blocks = 200;
constexpr float steady_stopped_share = 0.1F;
constexpr float steady_back_below_share = 0.25F;
constexpr float steady_back_above_share = 1.6F;
constexpr std::size_t steady_back_blocks = 10;

} // namespace

bool Voice_Detector::comes_back_as_a_steady_sound(bool machine, bool speaking) {
    const float power = m_block_powers.back();
    const bool heard = m_blocks_since_steady <= steady_remembered_blocks;
    const float ratio = m_pitch > 0 && m_steady_pitch > 0 ? m_pitch / m_steady_pitch : 0;
    const float whole = ratio >= 1 ? std::round(ratio) : ratio > 0 ? 1 / std::round(1 / ratio) : 0;
    const bool its_pitch = ratio > 0 && std::max(whole, 1 / whole) <= steady_most_periods &&
                           std::abs(ratio / whole - 1) <= steady_back_pitch_share;
    const auto band = std::span(m_block_powers).last<steady_level_blocks>();
    const auto [softest, loudest] = std::ranges::minmax(band);
    const float held_share = m_rumbles ? steady_band_in_a_rumble_share : steady_band_share;
    if (machine && m_pitch > 0 && loudest <= held_share * softest) {
        const bool going_on = heard && !m_steady_stopped;
        if (going_on && !its_pitch) return m_steady_back = false;
        const bool same = going_on && whole == 1;
        if (!going_on || same) {
            m_steady_pitch = same ? m_steady_pitch + steady_smoothing * (m_pitch - m_steady_pitch) : m_pitch;
            m_steady_power = same ? m_steady_power + steady_smoothing * (power - m_steady_power) : power;
        }
        m_blocks_since_steady = 0;
        m_steady_stopped = false;
        return m_steady_back = false;
    }
    m_blocks_since_steady = std::min(m_blocks_since_steady + 1, never_heard);
    const bool stopped = power < steady_stopped_share * m_steady_power;
    m_steady_stopped = m_steady_stopped || stopped;
    m_blocks_since_stopped = stopped ? 0 : std::min(m_blocks_since_stopped + 1, never_heard);
    if (stopped) m_spoken_before_back = speaking;
    // Once back, it is the same sound while it keeps its level, whatever pitch a block of it is read at.
    const bool at_its_level =
        power >= steady_back_below_share * m_steady_power && power <= steady_back_above_share * m_steady_power;
    const bool at_once = m_blocks_since_stopped <= (m_steady_back ? steady_level_blocks : steady_back_blocks);
    m_steady_back = m_steady_stopped && heard && at_its_level && at_once &&
                    (m_steady_back || (its_pitch && m_formant < formant_db));
    // A sound that keeps coming back is remembered for as long as it does.
    if (m_steady_back) m_blocks_since_steady = 0;
    // What sounded as it came back, with nothing spoken before, was the sound.
    return m_steady_back && (!speaking || !m_spoken_before_back);
}

bool Voice_Detector::rings_a_tune() const {
    constexpr std::size_t heard = std::tuple_size_v<decltype(m_pitches)>, first = heard - tune_blocks;
    static_assert(first >= longest_tune);
    const float now = m_pitches.back();
    if (now <= 0) return false;
    // For each of the last blocks, how many blocks back its pitch last leapt away, or more than any tune's length.
    std::array<std::size_t, tune_blocks> since_leap{};
    for (std::size_t i = 0; i < tune_blocks; ++i) {
        const float pitch = m_pitches[first + i];
        since_leap[i] = longest_tune + 1;
        for (std::size_t back = 1; pitch > 0 && back <= longest_tune; ++back) {
            const float before = m_pitches[first + i - back];
            if (before > 0 && !same_pitch(pitch, before, leap_share)) {
                since_leap[i] = back;
                break;
            }
        }
    }
    for (std::size_t length = 2; length <= longest_tune; ++length) {
        const float then = m_pitches[heard - 1 - length];
        if (!same_pitch(now, then, tune_pitch_share) || std::round(now / then) >= 2) continue;
        std::size_t repeats = 0;
        for (std::size_t i = 0; i < tune_blocks; ++i) {
            const float pitch = m_pitches[first + i];
            repeats += since_leap[i] < length && same_pitch(pitch, m_pitches[first + i - length], tune_pitch_share);
        }
        if (repeats >= tune_repeats) return true;
    }
    return false;
}

bool Voice_Detector::begins_without_a_formant() const {
    const auto pitched = std::ranges::count_if(m_pitches, [](float pitch) { return pitch > 0; });
    const auto latest = std::span(m_pitches).last<2>();
    const auto newest = m_block_powers.end() - 1;
    const bool speeds_up = latest[1] < latest[0] && same_pitch(latest[0], latest[1], leap_share) &&
                           *newest <= steady_level_share * *std::max_element(newest - 3, newest);
    const float climb = speeds_up && m_formant < vowel_climb_db ? std::min(m_formant, m_formant_before) : m_formant;
    const bool without_a_formant = m_blocks_without_a_held_formant >= formantless_sound_blocks &&
                                   climb < std::min(m_formantless_climb + formantless_block_db, vowel_climb_db);
    if (static_cast<std::size_t>(pitched) < engine_pitched_blocks)
        return without_a_formant && m_shaped >= flat_as_noise_db &&
               m_blocks_since_engine_pitched <= engine_pitched_kept_blocks &&
               m_blocks_since_engine_pitched < m_blocks_without_a_held_formant;
    return without_a_formant || (m_formantless_above_pitch_blocks >= formantless_above_pitch_blocks &&
                                 m_formant_above_pitch < motor_ripple_db);
}

std::pair<double, double> Voice_Detector::hear_above_the_rumble(std::span<const float> block) {
    std::shift_left(m_powers_above_the_rumble.begin(), m_powers_above_the_rumble.end(), 1);
    const auto sums = sums_and_high_pass(block, rumble_hertz, block.size() * blocks_per_second, m_rumble_filter);
    m_powers_above_the_rumble.back() = sums.above;
    std::shift_left(m_band_powers_above_the_rumble.begin(), m_band_powers_above_the_rumble.end(), 1);
    m_band_powers_above_the_rumble.back() =
        high_pass(std::span(m_sound).last<analysis_frames>(), rumble_hertz, analysis_rate, m_band_rumble_filter);
    return {sums.squares, sums.samples};
}

bool Voice_Detector::holds_its_level() const {
    const auto [softest, loudest] =
        std::ranges::minmax(std::span(m_powers_above_the_rumble).last<steady_level_blocks>());
    return loudest <= steady_level_share * softest;
}

bool Voice_Detector::a_voice_swells_over_a_still_level() const {
    constexpr std::size_t held_blocks = std::tuple_size_v<decltype(m_powers_above_the_rumble)> - still_swell_blocks;
    static_assert(std::tuple_size_v<decltype(m_block_shapes)> >= held_blocks);
    const auto powers = std::span(m_powers_above_the_rumble);
    const auto [softest, loudest] = std::ranges::minmax(powers.first<held_blocks>());
    return loudest <= still_level_share * softest &&
           std::ranges::max(powers.last<still_swell_blocks>()) > still_swell_share * loudest &&
           m_shaped < std::ranges::min(std::span(m_block_shapes).first<held_blocks>());
}

bool Voice_Detector::sweeps_at_a_steady_level() const {
    if (m_pitch <= 0 || !holds_its_level() || a_voice_swells_over_a_still_level()) return false;
    std::array<float, std::tuple_size_v<decltype(m_pitches)>> relative{};
    std::size_t pitched = 0;
    for (const float pitch : m_pitches) {
        if (pitch <= 0) continue;
        const float ratio = pitch / m_pitch;
        relative[pitched++] = ratio >= 1 ? ratio / std::round(ratio) : ratio * std::round(1 / ratio);
    }
    if (pitched < sweep_pitched_blocks) return false;
    const auto heard = std::span(relative).first(pitched);
    std::ranges::sort(heard);
    return heard[pitched * 9 / 10] > sweep_span * heard[pitched / 10];
}

std::size_t Voice_Detector::blocks_held_still() {
    if (m_single_sine) return 0;
    if (m_pitches.back() <= 0) {
        m_note = {};
        return 0;
    }
    ++m_note.since_unpitched;
    const auto holds = [&](float& mean, std::size_t& readings) {
        const float most = m_rumbles ? std::max(still_pitch_share * mean, still_reading_in_a_rumble_samples)
                                     : still_pitch_share * mean;
        if (readings == 0 || std::abs(m_pitch - mean) > most) return false;
        mean += (m_pitch - mean) / static_cast<float>(++readings);
        return true;
    };
    const auto [softest, loudest] =
        std::ranges::minmax(std::span(m_powers_above_the_rumble).last<still_level_blocks>());
    const bool far_off_in_a_rumble =
        m_rumbles && loudest <= steady_level_share * softest &&
        m_powers_above_the_rumble.back() <= far_off_share * std::ranges::min(m_powers_above_the_rumble);
    const std::size_t periods = far_off_in_a_rumble ? m_note.others.size() : 1;
    if (m_note.blocks > 0 && holds(m_note.pitch, m_note.at_pitch)) return ++m_note.blocks;
    for (std::size_t other = 0; m_note.blocks > 0 && other < periods; ++other)
        if (holds(m_note.others[other], m_note.at_others[other])) return ++m_note.blocks;
    const auto at_a_whole_ratio = [&] {
        const float ratio = std::max(m_pitch, m_note.pitch) / std::min(m_pitch, m_note.pitch);
        return std::abs(ratio / std::round(ratio) - 1) <= whole_ratio_share &&
               (!far_off_in_a_rumble || std::round(ratio) > 1);
    };
    // A period read elsewhere takes a free place, or else one read only once.
    const auto readings = std::span(m_note.at_others).first(periods);
    auto place = std::ranges::find(readings, 0U);
    if (place == readings.end()) place = std::ranges::find(readings, 1U);
    if (m_note.blocks >= read_elsewhere_after_blocks && m_note.blocks < remembered_note_blocks &&
        place != readings.end() && !at_a_whole_ratio()) {
        m_note.others[static_cast<std::size_t>(place - readings.begin())] = m_pitch;
        *place = 1;
        return 0;
    }
    m_note = {.pitch = m_pitch,
              .blocks = 1,
              .from = m_note.since_unpitched,
              .since_unpitched = m_note.since_unpitched,
              .at_pitch = 1};
    return m_note.blocks;
}

bool Voice_Detector::held_its_level_while_still() const {
    const auto held = std::span(m_powers_above_the_rumble).last<remembered_note_blocks>();
    const auto [softest, loudest] = std::ranges::minmax(held);
    return loudest <= still_level_share * softest;
}

void Voice_Detector::forget_a_tune_spoken_over() {
    if (m_tune_playing && m_whole_power > steady_level_share * m_held_softest) m_floor.forget_the_tune();
}

bool Voice_Detector::plays_a_tune() {
    const float power = m_whole_power;
    if (m_tune_playing) {
        if (power * steady_level_share >= m_held_loudest && power <= steady_level_share * m_held_softest) {
            m_tune_paused_blocks = 0;
            if (m_pitch > 0 && !sounds_a_note_of_the_tune() && !read_above_the_periods_sought()) {
                hear_a_voice_under_the_tune();
                return false;
            }
            learn_the_tunes_note(m_pitch);
            m_floor.gather_partials();
            m_floor.remember_gathered_partials();
            return true;
        }
        if (power < m_held_softest && ++m_tune_paused_blocks <= tune_paused_blocks)
            return m_pitch > 0 && sounds_a_note_of_the_tune();
        m_tune_playing = false;
        m_phone_notes_heard = 0;
        m_floor.forget_the_tune();
    }
    if (power > steady_level_share * m_held_softest || power * steady_level_share < m_held_loudest) {
        m_held_softest = m_held_loudest = power;
        m_level_held_blocks = 0;
        m_floor.forget_gathered_partials();
    }
    m_held_softest = std::min(m_held_softest, power);
    m_held_loudest = std::max(m_held_loudest, power);
    ++m_level_held_blocks;
    m_floor.gather_partials();
    if (m_blocks_since_voice > hang_over_blocks || m_level_held_blocks < tune_held_blocks || m_pitch <= 0 ||
        m_novelty_before_still < tune_note_novelty || m_shaped < tune_begun_shaped_db || m_breadth > tune_breadth)
        return false;
    // The note began after the last block, read as a single sine or not, that sounded another pitch; a lone block
    // between two of the note's, where the note before turned into it, is of the note.
    const auto held = std::span(m_pitches).last(std::min(m_level_held_blocks, m_pitches.size()));
    const auto of_the_note = [&](float pitch) { return same_pitch(m_pitch, pitch, note_leap_share); };
    const auto another_pitch_from = [&](auto from) {
        return std::find_if(from, held.rend(), [&](float pitch) { return pitch > 0 && !of_the_note(pitch); });
    };
    auto before_the_note = another_pitch_from(held.rbegin());
    while (before_the_note != held.rend() && std::next(before_the_note) != held.rend() &&
           of_the_note(*std::next(before_the_note)))
        before_the_note = another_pitch_from(std::next(before_the_note));
    const auto note_blocks = before_the_note - held.rbegin();
    if (m_shaped < tune_note_shaped_db &&
        std::count_if(held.rbegin(), before_the_note, [](float pitch) { return pitch > 0; }) < tune_read_note_blocks)
        return false;
    m_tune_playing = before_the_note != held.rend() && note_blocks >= 2 && m_floor.strongest_at_a_partial(m_pitch) &&
                     std::abs(*before_the_note / m_pitch - 1) >= leap_share &&
                     std::none_of(before_the_note, held.rend(),
                                  [&](float pitch) { return same_pitch(m_pitch, pitch, note_leap_share); });
    if (!m_tune_playing) return false;
    m_tune_paused_blocks = 0;
    for (const float pitch : held) learn_the_tunes_note(pitch);
    learn_the_tunes_note(m_pitch);
    m_floor.remember_gathered_partials();
    return true;
}

void Voice_Detector::learn_the_tunes_note(float pitch) {
    if (pitch <= 0 || m_phone_notes_heard == m_phone_notes.size()) return;
    const auto heard = std::span(m_phone_notes).first(m_phone_notes_heard);
    if (std::ranges::none_of(heard, [&](float note) { return same_pitch(pitch, note, tune_note_share); }))
        m_phone_notes[m_phone_notes_heard++] = pitch;
}

bool Voice_Detector::read_above_the_periods_sought() const {
    return m_pitch < shortest_period_read;
}

float Voice_Detector::multiple_of_a_note() const {
    for (const float note : std::span(m_phone_notes).first(m_phone_notes_heard)) {
        const float multiple = std::round(m_pitch / note);
        if (multiple >= 1 && same_pitch(m_pitch, multiple * note, tune_note_share)) return multiple;
    }
    return 0;
}

bool Voice_Detector::sounds_a_note_of_the_tune() const {
    // Of the tune's notes, the one the block sounds, or a multiple of its period.
    const float multiple = multiple_of_a_note();
    if (multiple == 0 && m_shaped < tune_note_shaped_db) return false;
    return m_floor.share_new_at(m_pitch / std::max(multiple, 1.0F)) >= tune_new_share;
}

void Voice_Detector::hear_a_voice_under_the_tune() {
    const float before = m_pitches[m_pitches.size() - 2];
    const bool a_voice = multiple_of_a_note() == 0 && !m_floor.strongest_at_a_partial(m_pitch) &&
                         !same_pitch(m_pitch, before, still_pitch_share) &&
                         m_floor.share_new_at(m_pitch) >= tune_new_share;
    if (a_voice) m_novelty = std::max(m_novelty, m_floor.novelty_off_the_tune(m_pitch));
}

bool Voice_Detector::reads_the_talks_machine() const {
    return m_talk_begun && m_talks_machine_pitch > 0 &&
           m_pitch >= (1 - machine_reading_share) * m_talks_machine_pitch &&
           same_pitch(m_pitch, m_talks_machine_pitch, machine_reading_share) && m_climb < formant_db &&
           m_formant < formant_db;
}

bool Voice_Detector::sounds_like_a_machine(float probability) {
    m_machine_periods = 1;
    std::shift_left(m_pitches.begin(), m_pitches.end(), 1);
    m_pitches.back() = probability > 0 ? m_pitch : 0;
    m_flatness += shape_smoothing * (m_shaped - m_flatness);
    if (m_climb < formant_db) m_formantless_climb = m_climb;
    m_climb += shape_smoothing * (m_formant - m_climb);
    m_formantless_blocks = m_climb < formant_db ? m_formantless_blocks + 1 : 0;
    m_blocks_at_a_formant = m_climb < formant_db ? 0 : m_blocks_at_a_formant + 1;
    m_blocks_without_a_held_formant =
        m_blocks_at_a_formant < formant_held_blocks ? m_blocks_without_a_held_formant + 1 : 0;
    const auto pitched = std::ranges::count_if(m_pitches, [](float pitch) { return pitch > 0; });
    m_blocks_since_engine_pitched = static_cast<std::size_t>(pitched) >= engine_pitched_blocks
                                        ? 0
                                        : std::min(m_blocks_since_engine_pitched + 1, never_heard);
    m_formant_above_pitch_before = std::exchange(m_formant_above_pitch, formant_above_the_pitch());
    m_climb_above_pitch += shape_smoothing * (m_formant_above_pitch - m_climb_above_pitch);
    const bool climbs_as_a_vowel = m_flatness >= vowel_flatness_db &&
                                   std::min(m_formant_above_pitch, m_formant_above_pitch_before) >= motor_ripple_db &&
                                   std::max(m_formant_above_pitch, m_formant_above_pitch_before) >= vowel_climb_db;
    const bool a_vowel_climbs_over_a_motor =
        climbs_as_a_vowel && m_blocks_since_a_motor <= formantless_above_pitch_blocks;
    const bool formantless_above_pitch =
        m_climb_above_pitch < formant_db && m_flatness < motor_flatness_db && !a_vowel_climbs_over_a_motor;
    m_formantless_above_pitch_blocks = formantless_above_pitch ? m_formantless_above_pitch_blocks + 1 : 0;
    const auto same = std::ranges::count_if(m_pitches, [&](float other) { return same_pitch(m_pitch, other); });
    const bool a_motor = static_cast<std::size_t>(same) >= machine_pitch_blocks &&
                         m_formantless_above_pitch_blocks >= formantless_above_pitch_blocks;
    m_blocks_since_a_motor = a_motor ? 0 : std::min(m_blocks_since_a_motor + 1, never_heard);
    const bool tune = rings_a_tune();
    m_blocks_since_tune = tune ? 0 : m_blocks_since_tune + 1;
    const auto known = std::ranges::find_if(
        m_tune_notes, [&](float note) { return note > 0 && std::abs(m_pitch / note - 1) <= tune_pitch_share; });
    m_a_known_note = !tune && m_blocks_since_tune <= tune_remembered_blocks && known != m_tune_notes.end();
    // A machine's pitch may come back as a tune's does, but no ringtone is as flat as noise.
    if (tune && known == m_tune_notes.end() && m_flatness >= flat_as_noise_db) {
        m_tune_notes[m_next_note] = m_pitch;
        m_next_note = (m_next_note + 1) % m_tune_notes.size();
    }
    m_sweeping = sweeps_at_a_steady_level();
    const std::size_t still = blocks_held_still();
    m_novelty_before_still = m_novelty;
    if (still >= still_note_blocks && m_note.from <= still_from_blocks) m_novelty = m_unbeaten_novelty = 0;
    if (still == remembered_note_blocks &&
        (m_note.from <= remembered_from_blocks ||
         (m_note.from <= remembered_late_from_blocks && held_its_level_while_still())))
        m_floor.remember_still_note();
    const bool a_ring = rings_at_its_onsets_pitch();
    const bool a_note_rung = std::ranges::any_of(
        m_notes_rung, [&](float note) { return note > 0 && std::abs(m_pitch / note - 1) <= same_pitch_share; });
    if (tune && !a_note_rung) {
        m_notes_rung[m_next_rung] = m_pitch;
        m_next_rung = (m_next_rung + 1) % m_notes_rung.size();
    }
    if ((m_blocks_since_tune <= between_notes_blocks && (tune || a_note_rung)) || m_a_known_note) return true;
    if (a_ring) return true;
    if (m_blocks_in_talk >= formant_wait_blocks && (m_formantless_blocks >= formantless_machine_blocks ||
                                                    m_formantless_above_pitch_blocks >= formantless_machine_blocks))
        return true;
    if (m_talk_taken_for_a_machine && m_formantless_blocks >= formantless_machine_talk_blocks && m_formant < formant_db)
        return true;
    const bool a_vowel_over_a_motor =
        a_vowel_climbs_over_a_motor ||
        (m_blocks_since_a_motor <= formantless_above_pitch_blocks && m_climb_above_pitch >= vowel_climb_db);
    if ((m_flatness >= flat_as_noise_db || a_vowel_over_a_motor) && m_climb >= formant_db &&
        m_formantless_above_pitch_blocks < formantless_machine_blocks)
        return false;
    if (!m_talk_begun) m_talks_machine_pitch = 0;
    if (static_cast<std::size_t>(same) < machine_pitch_blocks) {
        if (!reads_the_talks_machine()) return false;
        m_machine_periods = static_cast<std::size_t>(std::max(1L, std::lround(m_pitch / m_talks_machine_pitch)));
        return true;
    }
    float machine_period = m_pitch;
    for (const float other : m_pitches)
        if (other > 0 && other < machine_period && same_pitch(m_pitch, other)) machine_period = other;
    m_machine_periods = static_cast<std::size_t>(std::lround(m_pitch / machine_period));
    if (m_talk_begun) m_talks_machine_pitch = machine_period;
    return true;
}

} // namespace com::zentravox::audio
