#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <utility>

#include "audio/dsp/tonal_floor.hpp"

namespace webrtc {
class PushSincResampler;
}

namespace com::zentravox::audio {

/// Estimates, block by block, how likely a stream is voice: a sound with the period of a voice's pitch, heard in the
/// band below 2 kHz once the shape of its spectrum is taken away.
///
/// What is left of a voiced sound without its spectral envelope is a train of pulses, one per period, and it repeats
/// whether the voice speaks, hesitates on a long vowel or sings. Noise of any colour becomes white noise, which does
/// not repeat, however steady or loud it is. A tone or a narrow band keeps repeating even so, but only ever as one
/// sine, which the pulses of a voice are not. Of what is learnt, only the period of the block before counts, as a
/// voice's pitch glides while noise's chance peaks jump, and what has sounded steadily for about a second: a hum, a
/// buzz or a dial tone repeats as well as a voice does, but never changes, so a voice begins only where its partials
/// stand out above what is steady. Where a voice begins in noise, its periods repeat less well, and their partials
/// being new lets them count a little more; the quietest moment of the last second tells whether there is such noise,
/// so that a sound new all over, which starts after quiet or above a quieter noise, counts more only where it has a
/// voice's formants. A machine in noise, such as a vacuum cleaner, holds its pitch stiller than any voice, and counts
/// as one only where its partials are nearly all new; so does a machine whose envelope climbs to no formant for longer
/// than any voice goes without a vowel, such as a motor under load whose speed wanders or a buzz over a rumbling room,
/// or whose envelope climbs to none above its pitch, as that of a motor whose partials fall away from its lowest does,
/// and a phone's ringtone, whose tune comes back to the same notes more exactly than any voice does, and a phone that
/// beeps on one tone, which holds it stiller than any voice from the beep's first moments on. A whistle, new in one
/// partial alone, is no voice; nor is a microphone's offset, nor are sounds that die away within milliseconds, such as
/// keys being typed, nor a click that a knock repeats only once, as a key's bottoming out does, nor the ring of a
/// hammer's blow or a footstep, which only ever dies away from the moment it began, nor that of a drum or a string
/// struck again while the last blow still rings, or at the note it sounded before where a room's noise hides its rise,
/// nor the tone that a drum's burst of noise carries, nor the bright ring of a cymbal or of cutlery, whose power lies
/// mostly above a voice's band and whose partials hold still, nor the chance peaks of a crash cymbal's wash, which
/// rings on at its level for seconds, or of the cymbal struck again, or of a far ride's strokes, each of which strikes
/// again the partials of the one before. Nor is a burst of breath, such as a cough, a throat being cleared or a sneeze:
/// it has a voice's formants, as a word's breathed onset does, but never becomes a voiced syllable, and once one has
/// been heard the next are taken for what they are.
class Voice_Detector {
public:
    /// In decibels, a sound's spectral envelope over the band analysed, from 0 Hz up, with a mean of 0.
    using Envelope = std::array<float, 65>;

    Voice_Detector();
    ~Voice_Detector();

    /// The probability of voice, 0 to 1, for the last 30 ms. Unvoiced sounds and silence give 0.
    /// @param block  10 ms of one channel on the 16-bit scale. Its length tells the rate; an impossible one gives 0.
    float analyze(std::span<const float> block);

    /// Hears 10 ms that stand for sound never heard, such as what a decoder invents for lost voice, so that what is
    /// heard after it follows on as it would have done. Nothing is learnt from it, and it is no voice; nor can the seam
    /// where the sound comes back keep up a voice that had fallen silent before it.
    void hear_guess(std::span<const float> block);

    /// The rate at which the sound is analysed.
    static constexpr std::size_t analysis_rate = 4000;
    static constexpr std::size_t analysis_frames = analysis_rate / 100;

private:
    /// Takes 10 ms into the sound at the analysis rate; false for an impossible rate.
    bool take(std::span<const float> block);
    /// How strongly the sound repeats with a voice's period, 0 to 1, or 0 for silence or a single sine.
    float periodicity();
    void whiten();
    void remove_offset(std::span<float> sound);
    /// Learns the power of the block above a room's rumble. Returns the sum of the block's squares and that of its
    /// samples.
    std::pair<double, double> hear_above_the_rumble(std::span<const float> block);
    bool dies_away() const;
    enum class Repeat {
        going_on,
        stopped,    ///< Last before its newest period, or before the newest 10 ms where the period is shorter.
        just_begun, ///< What it repeats followed quiet.
        dying,      ///< Its repeats have died away within 20 ms, as those of a tone that a blow struck do.
    };
    /// How the sound last repeated itself with this period, in samples, within the last 30 ms.
    Repeat latest_repeat(std::size_t period) const;
    /// Whether the sound is a tone that has only died away since it rose at once out of quiet, or out of the ring of
    /// a blow before it, as what a blow strikes rings on. Learns the verdict for the blocks that follow.
    bool rings_down();
    /// Whether the newest block is a sound over the rings of the last second rather than a ring, as a word said over a
    /// drum that goes on ringing is. Learns the verdict for the blocks that follow.
    bool sounds_over_a_ring();
    /// Whether the newest block is louder than each of the three before it, as a ring never is, by more than its
    /// ripple where it is a drum's deep tone.
    bool swells() const;
    /// Whether the block at this index of the powers, or one of the three before it, was taken for a ring that had
    /// sounded for a while.
    bool rises_out_of_a_ring(std::size_t onset) const;
    /// Whether the newest block is as pure a tone as the ring that the blow at this index of the powers rose out of,
    /// as the same drum struck again is.
    bool struck_on_its_ring(std::size_t onset) const;
    /// Whether the sound has died away for this many blocks since its loudest, which rose at once out of quiet, out of
    /// a ring, or, as a ring that the room's noise hides, out of that noise. Back to its onset, each block is below
    /// this share of the one two before it, or, with the ripple share, no block two before is below that share of it,
    /// none after the blow is louder than it by more than that, and the levels since the loudest fall along a line,
    /// which only what rose out of quiet or out of a ring is taken for, in the newer half of them too where the block
    /// repeats on its own as a syllable does and that half lies 6 dB below the loudest.
    bool dies_from_its_loudest(float fall_share, std::size_t blocks) const;
    /// Whether a tone whose loudest block has this power, after 30 ms no more powerful than `before` that end before
    /// the block at this index of the powers, rose at once out of the room's noise, which hides its period.
    bool rang_out_of_the_rooms_noise(float before, float loudest, std::size_t onset) const;
    /// Whether, where a rumble heaves the band, the 30 ms before the block at this index of the powers lie within the
    /// room's noise above the rumble: within 15 dB of its quietest 10 ms of the last second there.
    bool within_the_rumbling_rooms_noise(std::size_t onset) const;
    /// Whether, besides, they lie 20 dB below the loudest 10 ms of the last second above the rumble, as a ring that
    /// has died into the room's noise does, and a drum's ring that still sounds between its blows does not.
    bool died_into_the_rumble(std::size_t onset) const;
    /// The most powerful of the 30 ms before the block at this index, above the rumble.
    float before_above_the_rumble(std::size_t onset) const;
    /// The trend of the blocks' levels from this one to the newest, in decibels a block.
    double level_slope(std::size_t from) const;
    /// Whether the sound is a tone in a burst of noise that rose at once out of quiet 20 ms ago and has only died away
    /// since, as a drum's snares and its head sound when it is struck.
    bool struck_in_a_burst() const;
    /// Whether the block is the tone of a bright ring, as a cymbal's or cutlery's, which has rung as a tone and held
    /// its level since it was struck, or which was struck while such a ring is remembered, and has stayed bright,
    /// neither dying away nor swelling since. Learns the blow and the ring for the blocks that follow.
    bool rings_bright();
    /// Whether the block is a tone far below the power that it holds above the band analysed, as a metal clink's.
    bool clinks() const;
    /// Whether the block is of tones that all ring above the band where a voice's pitch and first formant lie, as wind
    /// chimes' tubes do.
    bool rings_above_a_voices_band() const;
    /// Whether the block is of the wash that a blow left ringing at about its level, as a crash cymbal's is, where a
    /// voice begins only where half of what repeats is new; and whether it is that wash struck again. Learns the blow,
    /// the wash's envelope and how it repeats for the blocks that follow.
    bool washes_on();
    /// Ends the wash, which, where it rang far away, may yet ring on if it keeps its envelope again.
    void lapse(bool far_away);
    /// Whether a voice was heard within the last 300 ms in a talk that has begun, or in the block before, where one may
    /// be beginning.
    bool a_talks_voice_heard_lately() const;
    /// A sound has ended the wash by rising out of it or leaving its envelope: a word said into it, unless a talk is
    /// under way, as the cymbal struck again may open one.
    void left_the_wash();
    /// Whether the block, with this power, keeps the envelope of a far wash that has just lapsed to within this many
    /// decibels, and the wash rings on.
    bool keeps_its_lapsed_envelope(float newest, float envelope_db);
    /// Learns the block within the band where a cymbal's wash rings, above the band that a rumbling room fills.
    void hear_the_wash_band();
    /// Whether the newest block rises out of the quietest of the last 300 ms, as a voice that comes back after a pause
    /// does.
    bool resumes_out_of_a_pause() const;
    /// Whether the newest block, over the whole band above the rumble, stands 6 dB above the quietest 10 ms of the last
    /// 300 ms, as a voice that comes back after a block without voice does.
    bool rises_above_its_level() const;
    /// In decibels, how far the envelope of the last 30 ms within that band climbs to a peak, as `m_formant` is of the
    /// whole band; and how much the whitening within that band takes from them, as `m_shaped` is of the whole band.
    struct Band_Shape {
        float formant;
        float shaped;
    };
    Band_Shape wash_band_shape() const;
    float wash_band_formant() const;
    /// The envelope that the whitening took from the last 30 ms, and how far apart two envelopes lie, in decibels.
    const Envelope& block_envelope() const;
    static float distance(const Envelope& one, const Envelope& other);
    /// Whether this envelope climbs to a peak below the band where a cymbal's wash rings, where neither the wash's own
    /// envelope nor that of its first ring has one, as a voice's pitch and first formant do.
    bool peaks_below_the_wash_band(const Envelope& envelope) const;
    /// Whether the block repeats at a period on which that ring's own blocks have lately repeated, or which two of them
    /// repeated on since its blow.
    bool repeats_the_wash() const;
    /// Learns the period of a block of the ring that was no voice.
    void hear_wash(bool wash, bool voice);
    /// Whether the block is as bright as a hiss, and its envelope climbs to no partial of a ring: the hiss that begins
    /// a word, which is no ring however it dies away.
    bool hisses() const;
    /// Whether the block's envelope lies within 4 dB of the one that the blocks of about the last half second have
    /// kept. Learns the block's envelope for the blocks that follow.
    bool keeps_its_envelope();
    /// Whether what is new of the block's partials against what has sounded lately is less so against the last half
    /// second, and not much of it new against either, as where partials sounded 100 to 500 ms ago come back.
    /// Before a talk has begun, a block held up by a lone voice block is judged so against a little more of it new.
    bool comes_back_as_it_sounded(bool before_a_talk = false) const;
    /// Whether the block, repeating on its own less than a voiced syllable does and standing less than 4 dB above the
    /// quietest of the last 300 ms, repeats at a period that the sound has lately landed on again and again while no
    /// voice was heard.
    bool repeats_an_unspoken_period() const;
    /// Whether, in a rumbling room, the block, repeating on its own less than a voiced syllable does and standing less
    /// than 6 dB above the quietest of the last 300 ms above the rumble, repeats at such a period.
    bool repeats_an_unspoken_period_in_a_rumble() const;
    /// Whether the block repeats at a period that the sound has lately landed on again and again while no voice was
    /// heard.
    bool lands_on_an_unspoken_period() const;
    /// Learns the period of a block that was no voice, where it landed on it anew while no voice had been heard lately.
    void hear_unspoken_period(bool voice, bool machine);
    /// Forgets the period last found, for a block in which none counts.
    float no_period();
    void hear_level(std::span<const float> newest);
    /// How much of the novelty bonus a period of this block gets, 0 to 1. The block's power tells how far it stands
    /// above the background.
    struct Bonus_Share {
        float share;
        float new_all_over; ///< Where the block is as new between the period's partials as at them.
    };
    Bonus_Share novelty_bonus_share(double power);
    /// The power that half of the last second's blocks lie below.
    float middle_power() const;
    /// Whether half of the last second's blocks lie near this, its quietest, as a room's steady noise does.
    bool in_a_steady_room(double background) const;
    /// Whether one of the three newest blocks lies less than 3 dB above the level that the room's noise keeps below
    /// for half of the last second.
    bool back_in_the_room() const;
    /// Learns whether the block was a voiced syllable's, or that of a burst of breath that has not become one.
    void hear_syllable();
    /// Whether a burst of breath that never became a voiced syllable has been heard lately, and no syllable since.
    bool breath_remembered() const;
    /// Whether the newest block lies back within the room's noise while the 30 ms analysed still hold a breath heard
    /// that has just ended: that breath's tail, and no burst of its own, which would be remembered as a breath of the
    /// room's noise alone and push one heard out of memory.
    bool in_a_breaths_tail() const;
    /// Whether the last burst of a voice's shape has, for 100 ms and more since it began, the newest block too, only
    /// swelled or held, as a breath drawn slowly does, never rising at once as a syllable out of its consonant or
    /// dipping as one syllable gives way to the next.
    bool swells_unbroken() const;
    /// Whether the newest block keeps that burst so: it rises no further than 8 dB above the loudest of the burst
    /// until 50 ms before it, and lies within 6 dB of the loudest.
    bool keeps_swelling() const;
    /// Whether the newest block, which does not keep it so, begins the swell again: within the burst's first 100 ms
    /// it has only risen too fast, as a breath's onset climbs from nothing.
    bool swells_again() const;
    /// For how many blocks up to the newest, at most the wait for a swell, the level has stood out of the room's noise
    /// and swelled or held unbroken as a breath does; or 0 where it has not.
    std::size_t swelled_out_of_the_room() const;
    /// Learns the envelope of a block of a voice's shape.
    void hear_envelope();
    /// For how many blocks up to the newest, each standing out of the room's noise, the level has risen, each louder
    /// than the one before; out of the room's noise, only where the rise began within it, or else 0.
    std::size_t blocks_risen(bool out_of_the_room) const;
    /// For how many blocks up to the newest the level has stood out of the room's noise, or 0 where it lies within it.
    std::size_t blocks_out_of_the_room() const;
    /// Whether the envelope of the block is that of a burst of breath remembered, or of one that had died away by the
    /// end of its wait; sparing, or not, a bright onset.
    bool like_a_breath_heard(bool only_short, bool sparing_bright_onsets = false) const;
    /// The short breath remembered to whose loudest block the burst waited on rose as long, or a block longer, and as
    /// high, within the level by which chance moves the loudest 10 ms of a burst of noise; or, if none, how many it
    /// keeps.
    std::size_t short_breath_risen_as() const;
    /// Whether the envelope of the block is that of the last burst of breath remembered, which had not died away by the
    /// end of its wait, whatever the block's level.
    bool out_of_a_drawn_breath() const;
    /// The probability, or 0 for a periodic sound that does not stand out above what has sounded steadily.
    float unless_steady(float probability);
    /// Learns the block's pitch and shape, and tells whether the sound holds its pitch as still as a machine in noise.
    /// @param probability  Of the block: a machine in loud noise repeats too faintly for most of its blocks to be
    /// voice.
    bool sounds_like_a_machine(float probability);
    /// Whether the block is read at the pitch that the talk under way was taken for a machine at, and climbs to no
    /// formant.
    bool reads_the_talks_machine() const;
    /// Periods within a percent of one another are one pitch.
    static constexpr float same_pitch_share = 0.01F;
    /// Whether two periods are the same, or one a whole multiple of the other, to within this share.
    static bool same_pitch(float one, float other, float share = same_pitch_share);
    /// Whether the pitches of the last blocks come back as those of a ringtone's tune do.
    bool rings_a_tune() const;
    /// Whether the level of the whole sound has held within a decibel for the last 300 ms.
    bool holds_its_level() const;
    /// Whether the level, which held within half a decibel for the second before the newest 100 ms, has risen above it
    /// since while the newest block came out flatter than any of that second's, as where a word begins over a siren.
    bool a_voice_swells_over_a_still_level() const;
    /// Whether the block's envelope climbs no further than the sound's has where the sound has held at no formant for
    /// a second, as an engine's does whatever its speed, or to none above its pitch where the sound's has climbed to
    /// none there for half a second, as a motor's does.
    bool begins_without_a_formant() const;
    /// Learns the pitch and level of a machine that holds its level, and tells whether the block brings it back at
    /// them after it had stopped, as a drum machine's buzzing kick comes back on the beat.
    bool comes_back_as_a_steady_sound(bool machine, bool speaking);
    /// In decibels, how far the block's envelope climbs to a formant above the highest that it reaches up to the
    /// sound's lowest partial, or from 0 Hz where the block has no pitch.
    float formant_above_the_pitch() const;
    /// Whether the level has held steadily while the pitch moved on, as a siren's or a motor's changing speed does.
    bool sweeps_at_a_steady_level() const;
    /// Whether the block is a note of a tune that a phone plays, as one that leapt to a note new to it while the level
    /// held, and that goes on at that level or pauses below it. Remembers the partials of the tune's blocks.
    bool plays_a_tune();
    /// Forgets the tune's partials as soon as the sound rises above the tune's level, as a word said over it does,
    /// before the block is judged.
    void forget_a_tune_spoken_over();
    /// Takes a pitch for one of the tune's notes; tells whether the block sounds one of them, or a multiple of it; of
    /// the tune's notes, the multiple of one that the block's period is, or 0.
    void learn_the_tunes_note(float pitch);
    bool sounds_a_note_of_the_tune() const;
    float multiple_of_a_note() const;
    /// Where the block at the tune's level is a voice said under it, takes its novelty from its own partials.
    void hear_a_voice_under_the_tune();
    bool read_above_the_periods_sought() const;
    /// Follows the note of the block, and tells for how many blocks its pitch has held still, as a beep's does, or 0.
    std::size_t blocks_held_still();
    /// Whether the whole sound, above the rumble, held its level to within half a decibel while its note held still.
    bool held_its_level_while_still() const;
    /// Follows the pitch that the sound has rung at since its onset, and tells whether it has held there for as long
    /// as a ring's does.
    bool rings_at_its_onsets_pitch();
    /// Whether the block is read at a half of three times one of the ring's periods, or at a third of twice one, where
    /// the ring has been read at that multiple of it.
    bool at_a_part_of_a_rung_reading() const;
    /// Whether the block strikes again the note that a talk that has ended held throughout, or one that a machine held
    /// outside a talk, at its pitch and climbing to no formant, as a string's or a drum's next note does where the
    /// room's noise hides its rise and its dying, and a loop's note at the loop's next turn.
    bool strikes_the_note_again() const;
    /// Learns the note that the talk under way holds, and remembers it once the talk has ended, or that it came back.
    void hear_the_talks_note(bool voice, bool struck_again);
    /// Learns the note that a sound taken for a machine holds outside a talk, and remembers it once it has held for
    /// long enough, or that it came back.
    void hear_the_machines_note(bool machine);

    /// Below -80 dBFS nothing counts as voice; the 16-bit scale's own noise lies 20 dB lower still.
    static constexpr double quietest_power = 32768.0 * 32768.0 * 1e-8;
    static constexpr double digital_noise_power = quietest_power / 100;
    /// A block counts as voice from a probability of one half on, as the default likelihood has it.
    static constexpr float as_likely_as_not = 0.5F;
    /// Noise repeats less well than this over 30 ms at nearly every period once it is whitened; a voice's pulses reach
    /// 0.5 to 0.95, less in noise.
    static constexpr float unvoiced_correlation = 0.27F;
    /// A voiced syllable repeats on its own, without any bonus, at least this well.
    static constexpr float syllable_correlation = 0.5F;
    /// A voiced block's period repeats this well at least, its bonuses counted: as likely voice as not.
    static constexpr float voiced_correlation = 0.42F;
    /// A whistle, such as a kettle's as it starts to sing, is a single tone, gliding and swelling, so new all the time.
    /// Where nearly all that is new at a period lies in one partial above 1 kHz, its chance peaks take no bonus, and
    /// begin no talk; so too where nearly all that is new anywhere in the band lies in one such partial, as where the
    /// period read is one whose partials miss the whistle, which a room's rumble may make the likeliest. The new
    /// partials of a voice lie mostly below, where its first formant is, and are seldom so alone above it, and never
    /// where a voice begins.
    static constexpr float whistle_share = 0.9F;
    /// In decibels, what the whitening takes at the least from a tone, and from noise at the most.
    static constexpr double flat_gain_db = 1;
    /// The room's own noise lies within this share, 10 dB, of its quietest 10 ms in the last second.
    static constexpr float room_noise_share = 10;
    /// A blow rises at once out of the 30 ms before it.
    static constexpr std::size_t quiet_before_ring_blocks = 3;
    /// A talk is held for 640 ms after its last voice block.
    static constexpr std::size_t hang_over_blocks = 64;
    /// In decibels, how far a voice's envelope climbs to the formant of each vowel above the lowest it has fallen to
    /// below it.
    static constexpr float formant_db = 6;

    static constexpr std::size_t order = 8;
    static constexpr std::size_t window = 3 * analysis_frames;
    static constexpr std::size_t compared = 3 * analysis_frames;
    /// The deepest men's voices fall to about 51 Hz on their low syllables, and to about 40 Hz as a sentence ends.
    static constexpr std::size_t longest_period = analysis_rate / 40 + 1;

    std::size_t m_frames = 0;
    std::unique_ptr<webrtc::PushSincResampler> m_resampler;
    /// The periods are compared over the last 30 ms and what lies one longest period and one sample before; the
    /// period before that tells whether the sound had only just begun.
    static constexpr std::size_t residual_length = compared + 2 * longest_period + 2;

    std::array<float, order + residual_length> m_sound{}; ///< Newest last.
    std::array<float, residual_length> m_residual{};      ///< The sound without its envelope.
    std::size_t m_voiced_period = 0; ///< In samples, the period of the block before if it was voice, or 0.
    float m_offset_input = 0;
    float m_offset_output = 0;
    Tonal_Floor m_floor;
    float m_shaped = 0;  ///< In decibels, how much the whitening took from the last 30 ms: the depth of their shape.
    float m_formant = 0; ///< In decibels, how far their envelope climbs to a formant, or 0 where it only falls.
    float m_formant_before = 0; ///< The same, of the 30 ms that ended a block earlier.
    /// Of the last 30 ms: the inverse of the envelope that the whitening took from them, at each point of it, and the
    /// envelope itself.
    std::array<double, std::tuple_size_v<Envelope>> m_inverse_envelope{};
    Envelope m_block_envelope{};
    bool m_quiet = true;                     ///< Whether the last block was too quiet to be heard.
    bool m_after_quiet = false;              ///< Whether the block before it was, or was 40 dB below it.
    double m_power_before = 0;               ///< Of the 30 ms that ended a block earlier.
    std::array<float, 100> m_block_powers{}; ///< Of the last second, newest last.
    /// Of the same blocks, how likely each was voice for its period and what of it was new, before the rules on how
    /// the sound repeated and rang.
    std::array<float, 100> m_block_probabilities{};
    /// Of the newest block, its power over the whole band for each part of it within the band analysed.
    float m_breadth = 0;
    std::array<float, 4> m_breadths{}; ///< That of each of the newest blocks, the newest last.
    float m_novelty = 0; ///< Of the partials of the period last found, the share that stands out above the floor.
    /// The same, before a note that holds still, as a beep's does, took it away: what a tune's notes teach.
    float m_novelty_before_still = 0;
    float m_unbeaten_novelty = 0;    ///< The same, with none of the crests of a beating ring remembered.
    float m_in_one_high_partial = 0; ///< Of what of them stands out, the share in the strongest above 1 kHz.
    float m_whole_bonus = 0;         ///< The whole novelty bonus that the period last found would earn, shared or not.
    /// Of the same partials, the share that stands out above what has sounded in the last half second, though it
    /// paused.
    float m_lasting_novelty = 0;
    /// In decibels, the envelope that the blocks of about the last half second have kept, each weighed less with age.
    Envelope m_kept_envelope{};
    float m_pitch = 0; ///< In samples, the fundamental of the period last found, or 0 where none was sought.
    Repeat m_repeat = Repeat::going_on; ///< How the sound last repeated with that period.
    /// Of the last half second, newest last: the fundamentals of the blocks that repeated at all, or 0.
    std::array<float, 50> m_pitches{};
    /// Where the block is taken for a machine, how many of the machine's periods its own period spans, or 1.
    std::size_t m_machine_periods = 1;
    /// In samples, the pitch at which the talk under way was last taken for a machine, or 0.
    float m_talks_machine_pitch = 0;
    bool m_talk_taken_for_a_machine = false; ///< Whether a block of the talk under way was a machine's.
    float m_flatness = 0; ///< In decibels, what the whitening took from the last blocks, smoothed over about 50 ms.
    float m_climb = 0;    ///< In decibels, how far their envelope climbed to a formant, smoothed over about 50 ms.
    /// Blocks in a row, up to the last, whose envelope climbed to no formant.
    std::size_t m_formantless_blocks = 0;
    std::size_t m_blocks_at_a_formant = 0; ///< Blocks in a row, up to the last, whose smoothed climb reached one.
    std::size_t m_blocks_without_a_held_formant = 0; ///< Since that climb last held at a formant for 80 ms.
    float m_formantless_climb = 0; ///< In decibels, the smoothed climb where it last lay below a formant's.
    /// Since the sound last repeated in as many blocks as an engine does.
    std::size_t m_blocks_since_engine_pitched = std::numeric_limits<std::size_t>::max() / 2;
    /// In decibels, how far the block's envelope climbs to a formant above its pitch, and the same smoothed over about
    /// 50 ms; and blocks in a row, up to the last, in which that climbed to none and the whitening took less than from
    /// a vowel.
    float m_formant_above_pitch = 0;
    float m_formant_above_pitch_before = 0; ///< The same of the block before.
    float m_climb_above_pitch = 0;
    std::size_t m_formantless_above_pitch_blocks = 0;
    std::size_t m_blocks_since_a_motor = never_heard; ///< Since a pitch came back that held no formant above it.
    /// A motor is heard where its pitch comes back while it has held no formant above it for 500 ms, and is
    /// remembered for as long after.
    static constexpr std::size_t formantless_above_pitch_blocks = 50;
    /// Over how many blocks a sweep's level is seen to hold.
    static constexpr std::size_t steady_level_blocks = 30;
    /// Of the last second over the whole band it came in above a room's rumble, newest last; and the last two samples
    /// in and out of the filter that takes the rumble away.
    std::array<float, 100> m_powers_above_the_rumble{};
    std::array<float, 4> m_rumble_filter{};
    /// Of the last second within the band analysed, above a room's rumble, newest last, and its filter's last samples.
    std::array<float, 100> m_band_powers_above_the_rumble{};
    std::array<float, 4> m_band_rumble_filter{};
    bool m_rumbles = false;  ///< Whether a rumble fills the band below the sounds heard.
    bool m_sweeping = false; ///< Whether the block's pitch sweeps on while its level holds, as a siren's does.
    /// Of the last machine whose level held: its pitch in samples, its power within the band, the blocks since it
    /// last sounded so, whether it has stopped since, and whether it has come back.
    float m_steady_pitch = 0;
    float m_steady_power = 0;
    std::size_t m_blocks_since_steady = std::numeric_limits<std::size_t>::max() / 2;
    bool m_steady_stopped = false;
    std::size_t m_blocks_since_stopped = std::numeric_limits<std::size_t>::max() / 2;
    bool m_spoken_before_back = false;
    bool m_steady_back = false;
    std::size_t m_blocks_since_tune = std::numeric_limits<std::size_t>::max() / 2;
    std::array<float, 6> m_tune_notes{}; ///< In samples, the pitches of the tune last heard.
    std::size_t m_next_note = 0;
    bool m_a_known_note = false; ///< Whether the block rings one of them again.
    bool m_single_sine = false;  ///< Whether the block was taken for a single sine.
    /// In samples, the pitches that the tune's blocks last rang, however flat, and where the next goes.
    std::array<float, 6> m_notes_rung{};
    std::size_t m_next_rung = 0;
    /// The pitch that the blocks last held still, in samples, as the mean of its readings, and the other periods that
    /// the same note may be read at, or 0 (all of them only far off in a rumbling room); for how many
    /// blocks it held, not counting single sines; how many blocks after the last block without a pitch it began; and
    /// how many blocks were read at each of its periods.
    struct Note {
        float pitch = 0;
        std::array<float, 3> others{};
        std::size_t blocks = 0, from = 0, since_unpitched = 0;
        std::size_t at_pitch = 0;
        std::array<std::size_t, 3> at_others{};
    } m_note;
    /// The pitches that the sound has rung at, each to within a percent, since its onset, in samples, in how many
    /// blocks each was read while the ring settled, and at which whole multiples of each, one bit a multiple; for how
    /// many blocks it has rung at them; for how many blocks running it has been read elsewhere since; and for how many
    /// it has been read at none as it was struck again, or as a single sine while it settled.
    struct Rung_Pitches {
        std::array<float, 3> pitches{};
        std::array<std::size_t, 3> heard{};
        std::array<std::uint32_t, 3> multiples{};
        std::size_t blocks = 0, astray = 0, unpitched = 0;
        /// Whether it has been read while the sound stood out of the room's noise, whether its onset is the sound's
        /// rise out of it, and whether it was taken up again after it went astray.
        bool out_of_the_room = false, from_the_rise = false, taken_up = false;
    } m_rung_pitches;
    /// A ring heard while its periods settled and then read elsewhere, as it was when it went astray, or none.
    Rung_Pitches m_rung_gone_astray;
    bool m_astray_in_a_ring = false; ///< Whether the block is read elsewhere, in a ring at its own pitches.
    /// Of the talk under way, the mean pitch of its voice blocks, in samples; how many it has had, and how many of them
    /// climbed to a formant; whether each has held the pitch of those before it; and whether it has opened.
    struct Talks_Note {
        float pitch = 0;
        std::size_t voiced = 0, at_a_formant = 0;
        bool still = false, opened = false;
    } m_talks_note;
    /// The note that the last such talk held throughout, in samples, or 0; and the blocks since it was last heard.
    float m_struck_note = 0;
    std::size_t m_blocks_since_struck_note = std::numeric_limits<std::size_t>::max() / 2;
    /// The pitch that the blocks taken for a machine outside a talk have held up to the last, in samples, as the mean
    /// of its readings, and for how many blocks; and the last notes that such blocks held for long enough, in samples,
    /// each with the blocks since it was last heard.
    float m_machines_pitch = 0;
    std::size_t m_machines_pitch_blocks = 0;
    struct Machines_Note {
        float pitch = 0;
        std::size_t since = std::numeric_limits<std::size_t>::max() / 2;
    };
    std::array<Machines_Note, 4> m_machines_notes{};
    std::size_t m_blocks_since_voice = std::numeric_limits<std::size_t>::max() / 2;
    /// Since the last voice heard without a voice before it holding the block up, or within a talk.
    std::size_t m_blocks_since_voice_unheld = std::numeric_limits<std::size_t>::max() / 2;
    /// Whether a voice had been heard in the 10 s before that one.
    bool m_held_after_a_voice = false;
    /// Over the whole band, the softest and the loudest of the blocks in a row, up to the last, that have held within a
    /// decibel of one another, and how many they are; whether a tune plays at that level, and for how many blocks it
    /// has paused below it.
    float m_whole_power = 0;        ///< Of the last block, over the whole band.
    float m_whole_varied_power = 0; ///< The same, less what its offset holds.
    float m_held_softest = 0;
    float m_held_loudest = 0;
    std::size_t m_level_held_blocks = 0;
    bool m_tune_playing = false;
    std::size_t m_tune_paused_blocks = 0;
    /// In samples, the periods of the tune's notes, as many as have been heard.
    std::array<float, 12> m_phone_notes{};
    std::size_t m_phone_notes_heard = 0;
    /// Of the same blocks as the powers, newest last, whether each was taken for a ring, and how much the whitening
    /// took from it.
    std::array<bool, 100> m_block_rings{};
    std::array<float, 100> m_block_shapes{};
    bool m_over_a_ring = false;           ///< Whether the last block was a sound over a ring.
    float m_bright_blow = 0;              ///< The power of the bright ring's loudest blow, or 0 where there is none.
    bool m_bright_rings = false;          ///< Whether it has been heard to ring since.
    bool m_bright_repeated = false;       ///< Whether it has repeated at a held period since.
    std::size_t m_bright_tone_blocks = 0; ///< Blocks in a row, up to the last, that were tones of it.
    float m_wash_loudest = 0;             ///< The power of the loudest block of the ring that may still sound, or 0.
    std::size_t m_wash_blocks = 0;        ///< Since that blow.
    std::size_t m_wash_life = 0;          ///< Since it, or the last blow struck while it rang.
    float m_wash_shaped = 0;              ///< In decibels, the sum of what the whitening took from each block since.
    float m_wash_strength = 0;    ///< The sum of how strongly those after its first 150 ms repeated on their own.
    float m_wash_peaks = 0;       ///< In decibels, the sum of how far their envelopes climbed to a peak.
    float m_wash_band_shaped = 0; ///< Where it rang far away, the sum of what the whitening took above 400 Hz.
    /// Of the last half second, newest last: the fundamentals of the blocks of that ring that were no voice, or 0.
    std::array<float, 50> m_wash_pitches{};
    /// Since that ring's blow: the periods on which its blocks that were no voice repeated, each to within a percent of
    /// the first that it holds, and how many blocks repeated on it; a period not held takes the place of the one least
    /// heard.
    struct Wash_Period {
        float period = 0;
        std::uint32_t heard = 0;
    };
    std::array<Wash_Period, 16> m_wash_periods{};
    /// The envelope of that ring, a mean over its blocks since its blow's first 150 ms, and over how many.
    Envelope m_wash_envelope{};
    std::size_t m_wash_envelope_blocks = 0;
    /// Its envelope as it first rang out, over its first blocks after the blow's 150 ms, once it has heard them all.
    Envelope m_wash_struck_envelope{};
    bool m_wash_struck_envelope_heard = false;
    std::size_t m_wash_since_restruck = never_heard; ///< Blocks since it was struck again while it rang.
    std::size_t m_wash_since_stroke = never_heard;   ///< Blocks since it was struck again as a ride is.
    std::size_t m_wash_heard_blocks = 0;             ///< Since its blow, how many were heard as that wash.
    bool m_wash_heard_last = false;                  ///< Whether the last of its blocks judged was heard as that wash.
    std::size_t m_wash_unheard_blocks = 0;           ///< Its blocks judged in a row, up to the last, not heard as it.
    bool m_wash_strayed = false; ///< Whether the block before left its envelope while a stroke of it rang, or far away.
    /// Whether the block is of it struck again, and holds its envelope, or is a stroke's ping that left the envelope
    /// within the talk that its blow opened.
    bool m_wash_restruck = false;
    bool m_wash_struck_in_quiet = false; ///< Whether no talk was under way when it was struck.
    bool m_wash_own_talk = false;        ///< Whether the talk under way is the one that its blow opened.
    bool m_wash_opened_talk = false;     ///< Whether its blow opened a talk.
    float m_wash_room = 0;               ///< The power of the room's quietest 10 ms as it was struck.
    bool m_wash_on_trial = false;        ///< Whether, risen little above the room, it must yet be heard as a wash.
    bool m_wash_begun_faintly = false;   ///< Whether it began less than 10 dB above a rumbling room's quietest.
    bool m_wash_far_away = false;        ///< Whether it was struck across a room whose steady noise blurs it.
    bool m_wash_in_a_rumble = false;     ///< Whether it was struck while the room rumbled.
    /// Of a far wash that left its envelope two blocks running: its loudest, and the blocks since, up to the wait
    /// for it to keep its envelope again; or 0.
    float m_wash_lapsed_loudest = 0;
    std::size_t m_wash_lapsed_blocks = 0;
    /// Blocks since a sound that rose out of the wash, or took the sound away from its envelope, ended it while no
    /// talk was under way, or within a talk that a word said into it began.
    std::size_t m_blocks_since_wash_left = never_heard;
    bool m_talk_said_into_a_wash = false; ///< Whether the talk under way began with a word said into a wash.
    /// Of the last second within the band where a cymbal's wash rings, newest last; the last 30 ms of it, and its
    /// filter's last samples.
    std::array<float, 100> m_wash_band_powers{};
    std::array<float, window> m_wash_band_sound{};
    std::array<float, 4> m_wash_band_filter{};
    std::size_t m_blocks_heard = 0; ///< Of the powers, how many have been heard, up to all of them.
    std::size_t m_blocks_since_bright_ring = std::numeric_limits<std::size_t>::max() / 2;
    std::size_t m_voice_run = 0;     ///< Voice blocks in a row, up to the last.
    bool m_talk_begun = false;       ///< Whether a talk has begun, and is held still.
    bool m_talk_over_a_ring = false; ///< Whether it began over the ring of a blow heard before, not with the blow.
    /// Since the ring of a blow was last heard.
    std::size_t m_blocks_since_a_blows_ring = std::numeric_limits<std::size_t>::max() / 2;
    bool m_talk_opened = false;       ///< Whether it has had three voice blocks in a row, which open it.
    std::size_t m_blocks_in_talk = 0; ///< Since it began.
    /// Blocks in a row, up to the last, that would have been voice once the talk's voice had lapsed.
    std::size_t m_lapsed_voice_run = 0;
    /// Of the last two seconds, newest last: the periods that its blocks landed on anew, from another period, while no
    /// voice had been heard for 200 ms and no machine was heard, or 0; and the fundamental of the block before.
    std::array<float, 200> m_unspoken_periods{};
    float m_period_before = 0;
    /// How strongly the period of the block repeated on its own, without the novelty bonus, or 0.
    float m_own_strength = 0;
    float m_own_strength_before = 0; ///< That of the block before.
    /// Whether the block's shape, more than the noise around it, would earn it the novelty bonus.
    bool m_voice_shaped = false;
    /// The share of the bonus that it would earn where it were no breath heard.
    float m_share_unless_breath = 0;
    /// Blocks in a row, up to the last, rising out of the room's noise, that were held back as a short breath heard
    /// though they would have been voice otherwise.
    std::size_t m_held_onset_blocks = 0;
    /// Whether it would earn it as a burst of breath does: for its shape, or for the room's noise that it stands above.
    bool m_like_a_burst = false;
    /// Whether it stood out so above the room's noise by its newest 10 ms alone, not by its 30 ms.
    bool m_only_its_click_stood_out = false;
    std::size_t m_syllable_run = 0; ///< Blocks in a row, up to the last, that repeated as a voiced syllable's.
    /// Of those, up to the last, how many in a row were of a short breath heard and each quieter than the one before.
    std::size_t m_breath_falling_run = 0;
    std::size_t m_blocks_since_syllable = std::numeric_limits<std::size_t>::max() / 2;
    /// Blocks since a sound with a voice's shape began without a voiced syllable, or more than any wait.
    std::size_t m_breath_blocks = std::numeric_limits<std::size_t>::max() / 2;
    std::size_t m_blocks_since_breath = std::numeric_limits<std::size_t>::max() / 2;
    bool m_like_a_breath = false; ///< Whether the block had a voice's shape and that of a burst of breath remembered.
    bool m_like_a_short_breath = false; ///< Whether that burst had died away by the end of its wait.
    /// Whether the block was like a short breath heard, or each block since the last one that was has been quieter
    /// than the one before it.
    bool m_short_breath_dying = false;
    static constexpr std::size_t never_heard = std::numeric_limits<std::size_t>::max() / 2;
    bool m_envelope_heard = false; ///< Whether the envelope of the block has been learnt.
    Envelope m_envelope{};         ///< Of the block, where it was learnt.
    /// Of the sound of a voice's shape being waited on, the sum of the envelopes of its blocks of that shape, and how
    /// many they are.
    Envelope m_burst_envelope{};
    std::size_t m_burst_shaped_blocks = 0;
    float m_burst_loudest = 0;    ///< The power of its loudest block of that shape.
    float m_burst_breadth = 0;    ///< The breadth of that loudest block.
    std::size_t m_burst_rise = 0; ///< For how many blocks its level had risen by that loudest block.
    /// Of its blocks that earned as a burst does, how many were taken for a short breath remembered, and how many not;
    /// and whether it began rising out of the room's noise.
    std::size_t m_burst_heard_blocks = 0;
    std::size_t m_burst_new_blocks = 0;
    bool m_burst_rose_out_of_the_room = false;
    /// The power of its loudest block of all, and for how many blocks its level had risen by that block.
    float m_burst_peak = 0;
    std::size_t m_burst_peak_rise = 0;
    /// Whether it burst, louder, out of a breath still swelling, and with that breath's shape.
    bool m_burst_out_of_a_breath = false;
    /// Blocks from the first of the last burst to the latest while it has swelled or held unbroken, or never; and the
    /// power of its loudest block.
    std::size_t m_swell_blocks = std::numeric_limits<std::size_t>::max() / 2;
    float m_swell_loudest = 0;
    /// Whether the burst has begun, and its swell is followed only once its 30 ms stand out.
    bool m_swell_waits = false;
    /// Whether the last burst of breath remembered, which had not died away by the end of its wait, swells on still,
    /// and the power of its loudest block since it was remembered.
    bool m_breath_sounding = false;
    float m_breath_top = 0;
    /// The envelopes of the last bursts of breath remembered, and how many have been heard since the memory began.
    std::array<Envelope, 4> m_breaths{};
    std::array<float, 4> m_breath_loudest{};    ///< The power of the loudest block of each.
    std::array<float, 4> m_breath_breadth{};    ///< The breadth of that loudest block of each.
    std::array<std::size_t, 4> m_breath_rise{}; ///< For how many blocks each had risen to it.
    std::array<bool, 4> m_breath_short{};       ///< Whether each had died away by the end of its wait.
    std::size_t m_breaths_heard = 0;
    std::size_t m_breaths_kept = 0; ///< How many of them were learnt, not heard again as one remembered.
    std::size_t m_blocks_since_guess = std::numeric_limits<std::size_t>::max() / 2;
    bool m_voice_before_guess = false; ///< Whether the last block heard before the last guess was voice.
};

} // namespace com::zentravox::audio
