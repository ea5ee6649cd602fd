#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <span>

namespace com::zentravox::audio {
namespace {

/// A key's click rings and a knock booms for a few milliseconds, periodic as they die away; a voice never loses 14 dB
/// within 20 ms while it is voiced.
constexpr double dying_away_share = 0.04;
constexpr std::size_t dying_away_frames = 2 * Voice_Detector::analysis_frames;

/// A key's click and the knock as it bottoms out a few milliseconds later repeat one another as two periods of a voice
/// do, but only once. Where the sound last repeated, at least a tenth as strongly as anywhere, lies further back than
/// its newest period, or 10 ms, and 2.5 ms more, it has stopped repeating, which a voice never does while it is voiced.
constexpr float last_repeat_share = 0.1F;
constexpr std::size_t last_repeat_slack = Voice_Detector::analysis_rate / 400;
/// Such a knock, when it comes while a talk is held, repeats a click that followed quiet, where the pulses of a voice
/// follow one another: before the period that its latest strong repeat, half as strong as the strongest, repeats, the
/// sound is 15 dB weaker. A voice's first syllable after a pause begins so too, and counts as soon as it repeats
/// again. The periods are taken to end half a millisecond before their pulses, which the whitening spreads a little.
constexpr float strong_repeat_share = 0.5F;
constexpr double quiet_before_share = 0.03;
constexpr std::size_t pulse_lead = 2;
/// A key's thud is a low tone that dies within some 30 ms, as a hammer's ring does, only sooner. Where the room's noise
/// hides it, as a rumble that fills the band below it does, the levels of the blocks hardly move with it, and what
/// follows them cannot tell it dies; but once the whitening has flattened the rumble, the tone stands out at its own
/// frequency, repeating at its period as a high voice does, and new. Its repeats rise and die with it: over the newest
/// 20 ms they sum to less than a tenth of what they summed to over the 20 ms before, and those to more than twice what
/// the 20 ms before them did, where a voice's hold while it is voiced and swell where it begins, and a note of a tune,
/// or a vowel cut short by a stop, had held before it ends. So where the block lies within the 15 dB that a rumbling
/// room's noise swells by above its quietest 10 ms of the last second, a period of 5 ms and less, four in 20 ms and
/// more, whose repeats rose and died so has stopped repeating.
constexpr double dying_repeat_share = 0.1;
constexpr double rising_repeat_share = 0.5;
constexpr std::size_t dying_repeat_longest_period = dying_away_frames / 4;
constexpr float hidden_by_the_room_share = 31.6F;

/// What a hammer, a heel or a knuckle strikes rings on after the blow, periodic and new for as long as a voice needs to
/// open it, but it only ever dies away: each 10 ms is a fifth weaker than the 10 ms before the one before. A voice's
/// syllable swells after its onset, after a plosive's burst too, and a vowel dying away at a word's end follows the
/// word, not quiet. So a sound that has only died away, for 30 ms and more, since it rose at once 20 dB above the
/// 30 ms before it is no voice; the 10 ms before its loudest may hold the onset. A ring is a tone, which the whitening
/// takes 1 dB or more from; the hiss of an "s" starts at once and dies away too, but it is noise, as flat as noise
/// within the band or, as bright as a cymbal, shaped there only by a smooth climb to no partial (`hisses`), and its
/// chance peaks are left as they are.
constexpr float ring_fall_share = 0.8F;
constexpr std::size_t ring_fall_blocks = 2;
constexpr std::size_t ringing_blocks = 3;
constexpr float quiet_before_ring_share = 0.01F;
/// A blow heard across a room, or in a noisy one, rises only 10 to 20 dB above the 30 ms before it, and those are the
/// room's own noise, within 10 dB of its quietest 10 ms in the last second. That noise hides the period of the ring,
/// which then repeats only with the novelty bonus, less well than a voiced syllable on its own; a syllable that rises
/// as far out of the noise repeats as it does in quiet, and one that rises no further, as a word does in noise 5 or 10
/// dB below it, is left to the bonus. So a tone that the whitening takes 3 dB or more from, which has only died away
/// since it rose at once 10 dB out of the room's noise and repeats less well than a syllable on its own, is no voice
/// either. The hiss of an "s" rises so too, but is flat, and its chance peaks are left as they are.
/// A drum's deep tone, from which the whitening takes 20 dB and more, rises so out of the room's noise as well, but
/// dies away by only half a decibel in 10 ms, and its chance peaks, new and with a bonus, reach a voice's in the few
/// blocks after the blow's noise has gone: it is told for a ring from its third block after the blow, as a drum struck
/// on the last one's ring is. A rumble heaves the blocks' levels by 20 dB within a second, so the 30 ms before a blow
/// may lie that far above the quietest 10 ms; above the rumble, where the blow stands out as well, the room's noise
/// swells by no more than 15 dB above its own quietest, and there it tells whether the blow rose out of it.
constexpr float quiet_before_ring_in_noise_share = 0.1F;
constexpr float ring_in_noise_tone_db = 3;
/// A nasal that begins a word, as a child's "no" does, starts at once and dies away for some 60 ms before its vowel
/// swells, but it repeats as a voice almost surely in both 10 ms after its loudest; the noise of a blow still rings
/// through them, and its tone repeats that surely only once it has gone. A nasal is loudest as it begins; a drum's low
/// tone, whose loudest ripples in a few blocks after the blow, has left the blow's noise behind there, and its sure
/// repeats tell nothing.
constexpr float murmur_probability = 0.9F;
constexpr std::size_t murmur_blocks = 2;
/// A drum's or a low string's ring dies away more slowly, down to a tenth of a decibel in 10 ms, as a piano's low note
/// does, and a tone's power ripples in the noise around it by more than that from one block to the next. Its dying is
/// told by its trend: back to its onset no block is 3 dB quieter than the one two after it, and since its loudest the
/// blocks' levels fall along a line. A low tone's 10 ms also ripple with its phase, by up to 3 dB at 80 Hz, so its
/// loudest may come a few blocks after the blow; it is still a blow's ring where nothing after the blow's first 20 ms
/// is louder than they were by more than that ripple. A held vowel holds its level, or swells and ebbs with the voice.
/// A ring falls along its line all the way: in the newer half of the blocks since its loudest too, it still falls. A
/// word said into the ring once the blow's burst has died, its newer half 6 dB and more below the loudest, holds or
/// swells once its vowel is heard, though the line through the blow's first blocks and the word's falls steeply. Such
/// a block repeats on its own as a syllable does. The noise of a blow or of a burst of breath ripples so much that its
/// trend over a few blocks may rise by chance, but it repeats that well only by chance; and a low tone's slow ring,
/// which ripples with its phase, may hold for a few blocks as a vowel does, but it has not fallen that far yet. Their
/// blocks are still judged by the line alone.
constexpr float ring_ripple_share = 0.5F;
constexpr double burst_died_share = 0.25;
constexpr std::size_t slow_ringing_blocks = 6;
constexpr double slow_fall_db = 0.1;
/// A ring only falls from its loudest: the slowest, a tenth of a decibel in 10 ms, lies 3 dB below it 300 ms on, and a
/// low one's ripple takes it below sooner. A phone's beep holds its level to within a decibel from its onset until it
/// stops, and then falls as steeply as a ring; a word said as it stops begins over no blow. A sound that has held
/// within a decibel of its loudest for 300 ms is a note held, not a ring.
constexpr float held_note_share = 1.26F;
constexpr std::size_t held_note_blocks = 30;
/// A drum struck again, or the next note of a string, rises at once out of the last one's ring, which still sounds: it
/// has fallen only some 17 dB between a tom's blows twice a second, and 12 dB within a piano's note. Where the 30 ms
/// before the onset were taken for a ring that had sounded for 100 ms of the 200 ms before, as a drum's or a string's
/// does for most of its length, and the tail of a knock, a key, a cough or a sneeze may where they follow one another
/// closely, the sound that rises 10 dB above their mean (a low ring's 10 ms ripple with its phase) is struck anew, and
/// is taken for a ring from its third block after its loudest, however surely its tone repeats right after the blow: a
/// nasal that begins a word in quiet does not rise out of a ring. Once taken for a ring, a sound stays one for as long
/// as no block is louder than the three before it: a ring only dies away, and whatever sounds over it swells above it,
/// as a word said while a drum still rings does, though it may begin below the ring.
constexpr float quiet_after_ring_share = 0.1F;
constexpr std::size_t lasting_ring_blocks = 10;
/// A rumble heaves the room's noise, and a ring on metal that dies in 80 ms has died into it well before the next
/// blow: the 30 ms before the next sound lie within the room's noise above the rumble, and 20 dB and more below the
/// loudest 10 ms of the last second there. What rises then rises out of that noise, as a word said after the ring
/// does, not out of the ring. A drum rolled or struck loud rings on above the rumble between its blows, and the
/// quietest 10 ms of the last second are its own ring's: its tail lies within that, but only 5 to 15 dB below the
/// blows.
constexpr float died_into_the_rumble_share = 0.01F;
/// Struck four times a second, a tom's ring falls only some 5 dB before the next blow, which rises no further above
/// it. What rises so is the drum struck again, not a sound over its ring, where the ring was a drum's tone, from which
/// the whitening took 20 dB and more, and the blow's tone is as pure: the whitening takes as much from it, to within
/// 2 dB, as from the deepest of the ring's blocks before the blow. A word said into the ring, or a second sound over
/// it, is no such tone; it takes the depth down by 6 dB and more, as `sounds_over_a_ring` tells, and it is left to
/// rise the 10 dB above the ring that a new blow needs. A cymbal's ring or a clink's, which the whitening takes only a
/// few decibels from, tells nothing so. Such a blow need only rise 3 dB above the mean of the ring before it.
constexpr float struck_again_share = 0.5F;
constexpr float drum_tone_db = 20;
constexpr float struck_again_tone_db = 2;
/// A kettledrum's low partials ring for a second and more, and beat against one another as they do, so that its 10 ms
/// swing by up to 6 dB from one to the next and its louder ones creep up by a decibel or two as they drift in phase,
/// while the ring as a whole dies by less than a tenth of a decibel in 10 ms. A block of such a deep tone, from which
/// the whitening takes 20 dB and more, swells above the ring only where it is louder than the three before it by more
/// than a low tone's ripple; a word said into the ring is no such tone, and swells above it as before. Struck again on
/// its ring, its loudest block may come 40 ms and more after the blow as the beat moves on, later than a voice needs to
/// open it: the drum struck again is a ring from its third block after the blow, and its trend is taken from there.
/// A ring is a tone, and once its blow's noise has died the whitening takes it nearly whole: 25 to 32 dB of a drum's
/// ring that stands clear of the room's noise, for as long as it rings. A word said over a drum that goes on ringing
/// stays 16 dB and more below it and never swells above it, but it is no tone: the whitening takes less from the two
/// together, and the less the more the ring dies beneath the word. So a block that is voice for its period and what of
/// it is new, and from which the whitening takes 6 dB less than from the deepest of the last second's rings, is a sound
/// over the ring, not the ring. Such a sound begins where the whitening takes 2 dB less than it took 20 ms before, or
/// than the most it took in the last 50 ms where it has taken no more from one block to the next ever since: a ring's
/// tone coming through the noise of its blow deepens from block to block, and so does the next ring struck over the
/// last, as the next clink of cutlery, which holds still once it rings. A word said at once into a ring takes the
/// depth down with its first consonant, before its blocks count as voice, and may then fall by less than 2 dB from one
/// block to the next; against the 50 ms before, its first voiced block still stands out. Or its nasal deepens towards
/// its vowel: then it began where the depth fell by 2 dB below the block before, so long as every block since has
/// stayed 6 dB shallower than the ring. The sound lasts for as long as its blocks stay so.
constexpr float shallower_than_a_ring_db = 6;
constexpr float over_a_ring_onset_db = 2;
constexpr std::size_t over_a_ring_onset_blocks = 5;

/// A drum's snares and its skin sound a burst of noise over the whole band, and the tone that its head rings with
/// shapes the part below 2 kHz as a formant would. The chance peaks of the noise there are then new and shaped like a
/// voice's, and with the bonuses they count as voice in the three blocks from the blow on, so that it opens before
/// `rings_down` can tell that the tone only dies away. Noise alone, as the hiss of an "s" or an "f" that begins a word,
/// holds 8 times as much power over the whole band as within it, and more; with the tone, the burst holds a third as
/// much within it, and more, but a voiced sound mostly holds more still. So in the third block of a sound that rose at
/// once out of quiet, 20 dB above the 30 ms before it, then fell by a tenth in 10 ms and by a fifth in 20 ms, which a
/// syllable does not, as it swells or holds after its onset, and which a tone shapes, so that the whitening takes 3 dB
/// or more from it, its periods count as they repeat, without a bonus.
constexpr std::size_t struck_blocks = 3;
constexpr float burst_breadth = 3;
constexpr float hiss_breadth = 8;
constexpr float struck_tone_db = 3;
constexpr float struck_fall_share = 0.9F;

/// A breath drawn in or let out slowly, as the "ah" before a sneeze, a long breath near the microphone or a yawn,
/// opens a talk at its onset, and while it is then waited on, each chance peak of it earns the whole bonus of that talk
/// and holds the talk on past its hold; its envelope, a mean of noise, need not match each block's closely enough to
/// be taken for the breath heard once the wait is over. A whispered word's syllables rise out of their consonants by
/// more than 8 dB within 50 ms, and fall 6 dB below the loudest as one gives way to the next; such a breath swells by
/// less than that, or holds, and never dips. From 100 ms after it began, and for as long as it keeps so, a burst earns
/// within a talk that has opened only what a breath heard does. Until the talk has opened, with three voice blocks in
/// a row, the burst may be a word said over as loud a rush, as of a kettle boiling, and that word's swell is left to
/// open it. A breath drawn in climbs from nothing, fastest at its onset: one loud enough to stand out of a quiet room
/// within its first 20 ms, as a breath through the nose near the microphone does, rises 10 dB in the next 50 ms, and
/// its swell is followed again from the block that rose so, as long as that lies within the burst's first 100 ms and
/// it has not dipped: taken for a syllable rising out of its consonant, each chance peak of such a breath earned the
/// whole bonus of the talk that its onset opened, and held it open 1 s.
constexpr std::size_t unbroken_wait_blocks = 10;
constexpr float unbroken_rise_share = 6.3F;
constexpr std::size_t unbroken_rise_blocks = 5;
constexpr float unbroken_dip_share = 4;

/// A voiced sound holds most of its power in the band below 2 kHz, where its pitch's partials and its first formants
/// lie. What a cymbal, a clink of cutlery or jingling keys ring with lies mostly above it, in partials that bear no
/// whole ratio to one another, a few of which fall into the band and there repeat as the periods of a voice would, from
/// the blow's first blocks on, before anything can tell that they only die away. A crash or a clink is loudest within
/// 10 or 20 ms of its onset and then only holds or dies, its partials fixed, and the next one rises at once again out
/// of the last one's ring. So a sound that rose 5 dB within 20 ms, 10 dB out of the room's noise, and holds as much
/// power over the whole band as the hiss of an "s" does, 8 times as much as within it, is a bright sound for as long as
/// it stays so bright, has not died 20 dB below its loudest blow, and has not swelled within the band 3 dB above it.
/// The hiss that begins a word is such a sound too, and so is the hiss of a synthesiser, whose chance peaks may repeat
/// at a held period: at its onset nothing tells a hiss from a crash. What tells them is what lasts: a ring's partials
/// go on shaping it, so that the whitening takes 2 dB or more from its blocks on average, and 1 dB or more from each as
/// they beat, and it holds its level within 3 dB, where a hiss flattens or falls within 40 ms of its onset, or becomes
/// the word's first syllable. A bright sound that has so rung for 70 ms, and has repeated on its own, more than noise
/// does by chance, at a period within a percent of the block before, is a bright ring: the blow that struck it may have
/// opened it, but what of it is a tone, which the whitening takes 1 dB or more from, is no voice from then on. Once one
/// has been heard, the next blows like it in the next 5 s are rings from their first blocks, as a ride struck again,
/// the next clink, or the next crash are. A word's first voiced syllable fills the band below 2 kHz and ends the ring,
/// and so does a word said over a louder ring once it swells within the band above it.
/// A bright ring's tone is what its few partials in the band sound, and the envelope of its blocks climbs to them as to
/// narrow peaks, mostly 13 dB and more above the lowest that it falls to below them. The hiss that begins a word is as
/// bright and rises as much at once, and the whitening may take as much from it, but it is noise shaped by the mouth:
/// within the band its envelope climbs 10 dB at the most, smoothly towards the top. So a block as bright whose envelope
/// climbs less is no tone of a ring, though a bright ring was heard lately or rings on beneath it: "seven" said half a
/// second or two after a clink or a cymbal opens as it does after the room alone, where it waited for its vowel.
/// In a rumbling room all of this is heard above the rumble: the rumble fills the band below the ring, and heaves its
/// level there by some decibels from block to block, so that a clink of cutlery rises there by less than its blow does,
/// or seems no brighter than the rumble where the rumble heaves. Above it, the blow leaps over the whole band, and the
/// ring holds as much power there against what it holds within the band as it does in a quiet room. As the ring dies
/// into the room's noise its tail grows as dull as that noise is, and is its ring for as long as it holds four times as
/// much power over the whole band as within it, more than a voice's vowel does. The rumble's slope takes the
/// whitening's envelope for its own, and hides the ring's peaks in it: the envelope climbs mostly 4 to 9 dB to them,
/// where that of what sounds above 400 Hz alone climbs 18 to 25 dB to them, and 10 dB on average to the chance peaks of
/// the rumble's own noise. So the ring's tone is told by that envelope there, as a far wash's is. A room rumbles where,
/// in the blocks of the last second that lie within 6 dB of the quietest above the rumble, the band holds 6.5 dB more
/// than it does above the rumble, a brown noise's 8 to 9 dB and not a pink noise's 2 to 3 dB, and it rumbles on until
/// the band holds less than 1.5 dB more. Elsewhere the ring is heard within the band: heard over the whole band,
/// jingling keys in a quiet room or an office would be a bright ring, remembered for seconds, and a high voice's "hey"
/// or "seven" said a second after them, bright at its onset, would be held back as one of their blows.
constexpr float bright_peak_db = 10;
constexpr float bright_blow_share = 3.16F;
constexpr float bright_swell_share = 2;
constexpr float bright_tone_db = 2;
constexpr std::size_t bright_held_blocks = 7;
constexpr float bright_held_share = 0.5F;
constexpr std::size_t bright_remembered_blocks = 500;
constexpr float bright_tail_breadth = 4;
constexpr float bright_band_peak_db = 13;
constexpr float rumble_fill_share = 4.5F;
constexpr float rumble_quiet_share = 4;
constexpr float rumble_gone_share = 1.4F;

/// Wind chimes' tubes ring from 880 Hz up, each a pure tone that dies away over seconds, and where two or three ring at
/// once they repeat together on a period that a voice's pitch might have, with an envelope that climbs as far as a
/// vowel's, each tube struck anew at random. But a voice's partials begin at its pitch, 50 to 400 Hz, and its first
/// formant lies between 250 and 850 Hz: of what its voiced blocks hold above a room's rumble, below 150 Hz, 14% and
/// more lies below 800 Hz, a whisper's too. The tubes leave there only the room's noise, and nothing new: a word said
/// over them, or over any tone above that band louder than it, as a siren's, is new there from its first voiced block.
/// The hiss that begins a word holds as little there, but it holds four times as much power above the band analysed
/// as within it, over the tubes or a siren's note too, where the tubes' upper modes hold less than three times theirs
/// below. Tubes far away in a room that rumbles ring no louder than its noise fills that band, and that noise swells
/// there by 8 dB and more above its mean from block to block, while the whole sound's power and the band analysed's
/// heave apart with it; so the tubes' breadth is heard above the rumble, where they hold three times as much power as
/// that noise. Further away in an office they ring 20 dB above its noise, which fills that band too, and blurs their
/// tone so that the whitening takes only 3 dB from it. So in any room only what rises 8 dB above the noise that the
/// room holds in each band is counted there, as a voice's partials do from its first voiced block. A motor's or a
/// tune's partials that sound on in the room are no noise, and a rush of noise or a yawn that has just stopped is no
/// room: a word said over the one, after the other or under a fan is heard there as before.
constexpr double voice_band_lowest_hertz = 150;
constexpr double voice_band_highest_hertz = 800;
constexpr float least_voice_band_share = 0.1F;
constexpr float least_new_voice_band_share = 0.02F;
constexpr float tuned_metal_shaped_db = 3;
constexpr float tuned_metal_strength = 0.35F;
constexpr float tuned_metal_breadth = 5;
constexpr float room_band_share = 6;

/// Metal clinks, as keys jingling, ring with partials from 3 kHz up: what of them falls within the band analysed is a
/// tone, which the whitening takes 8 dB and more from and whose envelope climbs 20 dB and more to its partial, while
/// thirty times its power lies above the band. A voice's tone fills the band below 2 kHz, and its envelope climbs some
/// 17 dB at the most where little of its power lies within the band; the hiss that begins a word holds as much power
/// above it, but is noise, which the whitening takes little from, and a word said over the clinks fills the band with
/// its own power. An offset, which holds no sound, counts for nothing above the band. So such a block is no voice, even
/// where no blow was heard to strike it, as a clink's tail that falls below the clinks around it while it still rings.
/// Once such a tail has sunk to some 10 dB above a quiet room's noise, that noise blurs its tone: the whitening takes
/// only 5 to 7 dB from it, and its envelope climbs 13 dB and more, while a thousand times its power still rings above
/// the band. It repeats there by chance at 0.4 to 0.5 on its own, less well than a voiced syllable does, and shaped as
/// it is, three such blocks in a row opened it. A voice heard within the band while a sound that bright rings above it
/// fills the band with its partials, and repeats as a syllable does; the hiss of a word is flat. So a tone that holds
/// so little of the power, and repeats less well than a syllable, is no voice either.
constexpr float clink_breadth = 30;
constexpr float clink_tone_db = 8;
constexpr float clink_formant_db = 20;
constexpr float clink_tail_breadth = 1000;
constexpr float clink_tail_tone_db = 5;

/// A string or a drum struck again sounds the note it sounded before, at its pitch to within a few percent, where a
/// voice glides into a pitch of its own with each word. Heard in quiet, each note rises out of the last one's ring and
/// dies away, which tells it for a ring; in a rumbling room or an office the noise heaves the blocks' levels by more
/// than the note lifts them, and only its pitch, and its partials, new again once the floor has let them go, are heard.
/// Its envelope climbs to no formant, where a voice climbs to the formant of its first vowel, though the noise may
/// make one of its blocks climb as far now and then. So a talk whose voice blocks, three and more, each held the mean
/// pitch of those before it to within 3%, as a note's first blocks are read a little off, and no more than one in four
/// of which climbed to a formant, was a note; for 3 s after that talk, or after the note last came back, a block
/// within 3% of its pitch that climbs to no formant strikes the note again, and is no voice outside a talk, or in one
/// that began at the note.
constexpr float struck_note_share = 0.03F;
constexpr std::size_t struck_note_voiced_blocks = 3;
constexpr std::size_t struck_note_formant_blocks_in = 4;
constexpr std::size_t struck_note_remembered_blocks = 300;
/// A loop's instrument, as a band's bass walking its notes, comes back to each note at every turn of the loop, seconds
/// later, once the floor has let its partials go: new again, one block of it may climb to a formant by chance, and the
/// next, at its pitch, would begin a talk with it. While the loop goes on, such a note is taken for a machine as it
/// holds, which a voice outside a talk seldom is; so a pitch that blocks taken for a machine held outside a talk to
/// within 3%, each climbing to no formant, for 80 ms, is remembered as a talk's note is, the last four such at most,
/// and outside a talk a block struck at it again is no voice.
constexpr std::size_t machines_note_blocks = 8;

} // namespace

bool Voice_Detector::strikes_the_note_again() const {
    if (m_pitch <= 0 || m_formant >= formant_db) return false;
    const auto at_the_note = [&](float note, std::size_t since) {
        return note > 0 && since <= struck_note_remembered_blocks && std::abs(m_pitch / note - 1) <= struck_note_share;
    };
    if (!m_talk_begun && std::ranges::any_of(m_machines_notes, [&](const Machines_Note& note) {
            return at_the_note(note.pitch, note.since);
        }))
        return true;
    if (!at_the_note(m_struck_note, m_blocks_since_struck_note)) return false;
    return !m_talk_begun ||
           (m_talks_note.still && std::abs(m_talks_note.pitch / m_struck_note - 1) <= struck_note_share);
}

void Voice_Detector::hear_the_machines_note(bool machine) {
    const auto at = [&](float note, float pitch) {
        return note > 0 && std::abs(pitch / note - 1) <= struck_note_share;
    };
    for (Machines_Note& note : m_machines_notes) {
        note.since = std::min(note.since + 1, struck_note_remembered_blocks + 1);
        if (!m_talk_begun && m_formant < formant_db && note.since <= struck_note_remembered_blocks &&
            at(note.pitch, m_pitch))
            note.since = 0;
    }
    if (m_talk_begun || !machine || m_pitch <= 0 || m_formant >= formant_db) {
        m_machines_pitch_blocks = 0;
        return;
    }
    if (m_machines_pitch_blocks > 0 && at(m_machines_pitch, m_pitch)) {
        m_machines_pitch += (m_pitch - m_machines_pitch) / static_cast<float>(++m_machines_pitch_blocks);
    } else {
        m_machines_pitch = m_pitch;
        m_machines_pitch_blocks = 1;
    }
    if (m_machines_pitch_blocks != machines_note_blocks) return;
    const auto same = std::ranges::find_if(m_machines_notes,
                                           [&](const Machines_Note& note) { return at(note.pitch, m_machines_pitch); });
    const auto place =
        same != m_machines_notes.end() ? same : std::ranges::max_element(m_machines_notes, {}, &Machines_Note::since);
    *place = {m_machines_pitch, 0};
}

void Voice_Detector::hear_the_talks_note(bool voice, bool struck_again) {
    m_blocks_since_struck_note =
        struck_again ? 0 : std::min(m_blocks_since_struck_note + 1, struck_note_remembered_blocks + 1);
    Talks_Note& note = m_talks_note;
    if (!m_talk_begun && m_voice_run == 0) {
        if (note.opened && note.still && note.voiced >= struck_note_voiced_blocks &&
            note.at_a_formant * struck_note_formant_blocks_in <= note.voiced) {
            m_struck_note = note.pitch;
            m_blocks_since_struck_note = 0;
        }
        note = {};
        return;
    }
    note.opened = note.opened || m_talk_opened;
    if (!voice) return;
    note.at_a_formant += m_formant >= formant_db;
    note.still = (note.voiced == 0 || note.still) && m_pitch > 0 &&
                 (note.voiced == 0 || std::abs(m_pitch / note.pitch - 1) <= struck_note_share);
    note.pitch += (m_pitch - note.pitch) / static_cast<float>(++note.voiced);
}

Voice_Detector::Repeat Voice_Detector::latest_repeat(std::size_t period) const {
    const std::size_t before_now = residual_length - compared;
    static_assert(residual_length - compared >= 2 * longest_period + pulse_lead,
                  "the periods reach before the residual");
    const float room = std::max(*std::ranges::min_element(m_block_powers), static_cast<float>(digital_noise_power));
    if (period <= dying_repeat_longest_period && m_block_powers.back() < hidden_by_the_room_share * room) {
        static_assert(residual_length >= 3 * dying_away_frames + dying_repeat_longest_period,
                      "the repeats reach before the residual");
        const auto repeats = [&](std::size_t back) {
            double sum = 0;
            for (std::size_t i = residual_length - back - dying_away_frames; i < residual_length - back; ++i)
                sum += static_cast<double>(m_residual[i]) * m_residual[i - period];
            return sum;
        };
        const double before = repeats(dying_away_frames);
        if (before > 0 && repeats(0) < dying_repeat_share * before &&
            repeats(2 * dying_away_frames) < rising_repeat_share * before)
            return Repeat::dying;
    }
    std::array<float, compared> products;
    for (std::size_t i = 0; i < compared; ++i) {
        products[i] = m_residual[before_now + i] * m_residual[before_now + i - period];
    }
    const float strongest = *std::ranges::max_element(products);
    if (strongest <= 0) return Repeat::going_on;
    const auto since = [&](float share) {
        const auto last = std::find_if(products.rbegin(), products.rend(),
                                       [&](float product) { return product >= share * strongest; });
        return static_cast<std::size_t>(last - products.rbegin());
    };
    if (since(last_repeat_share) > std::max(period, analysis_frames) + last_repeat_slack) return Repeat::stopped;
    // The period that the latest strong repeat repeats, and the one before it, each ending a little before its pulse.
    const std::size_t end = before_now + compared - 1 - since(strong_repeat_share) - pulse_lead;
    const auto energy = [&](std::size_t to) {
        const auto from = m_residual.begin() + static_cast<std::ptrdiff_t>(to - period);
        return std::inner_product(from, from + static_cast<std::ptrdiff_t>(period), from, 0.0);
    };
    return energy(end - period) < quiet_before_share * energy(end) ? Repeat::just_begun : Repeat::going_on;
}

bool Voice_Detector::swells() const {
    const auto newest = m_block_powers.end() - 1;
    const float swing = m_shaped >= drum_tone_db ? 1 / ring_ripple_share : 1;
    return *newest > swing * *std::max_element(newest - ringing_blocks, newest);
}

bool Voice_Detector::rings_down() {
    // A sound over a ring is no ring; but what dies away from its blow as fast as a blow's ring does has nothing
    // sounding over it.
    const bool over_a_ring = sounds_over_a_ring();
    const bool same_ring = !over_a_ring && m_block_rings.back() && !swells();
    const bool ringing = m_shaped >= flat_gain_db && !hisses() &&
                         (same_ring || dies_from_its_loudest(ring_fall_share, ringing_blocks) ||
                          (!over_a_ring && dies_from_its_loudest(ring_ripple_share, slow_ringing_blocks)));
    std::shift_left(m_block_rings.begin(), m_block_rings.end(), 1);
    m_block_rings.back() = ringing;
    std::shift_left(m_block_shapes.begin(), m_block_shapes.end(), 1);
    m_block_shapes.back() = m_shaped;
    return ringing;
}

bool Voice_Detector::sounds_over_a_ring() {
    if (m_block_probabilities.back() < as_likely_as_not) return m_over_a_ring = false;
    float ring_depth = 0;
    for (std::size_t block = 0; block < m_block_rings.size(); ++block) {
        if (m_block_rings[block]) ring_depth = std::max(ring_depth, m_block_shapes[block]);
    }
    if (m_shaped > ring_depth - shallower_than_a_ring_db) return m_over_a_ring = false;
    const auto before = std::span(m_block_shapes).last(over_a_ring_onset_blocks);
    const auto deepest = std::ranges::max_element(before);
    const bool only_shallower = std::is_sorted(deepest, before.end(), std::greater<>()) && m_shaped <= before.back();
    const auto shallower = [&](float shape) { return shape <= ring_depth - shallower_than_a_ring_db; };
    const auto fell_below = std::find_if_not(before.rbegin(), before.rend(), shallower).base();
    const bool fell_below_the_ring = fell_below != before.begin() && fell_below != before.end() &&
                                     *fell_below <= *(fell_below - 1) - over_a_ring_onset_db;
    const bool onset = m_shaped <= before[before.size() - 2] - over_a_ring_onset_db ||
                       (only_shallower && m_shaped <= *deepest - over_a_ring_onset_db) || fell_below_the_ring;
    return m_over_a_ring = m_over_a_ring || onset;
}

bool Voice_Detector::rises_out_of_a_ring(std::size_t onset) const {
    const auto rings = std::span(m_block_rings).first(onset + 1);
    if (std::ranges::none_of(rings.last(quiet_before_ring_blocks + 1), [](bool ring) { return ring; })) return false;
    // Where a rumble heaves the band, a ring that has died into the room's noise is heard no more: what rises now
    // rises out of that noise. In a quieter room the ring's tail still tells the next blow from a new sound.
    if (m_rumbles && died_into_the_rumble(onset)) return false;
    // Of a ring that began long ago, only what is still remembered can tell.
    const auto heard = rings.last(std::min(rings.size(), 2 * lasting_ring_blocks));
    return static_cast<std::size_t>(std::ranges::count(heard, true)) >= std::min(lasting_ring_blocks, heard.size());
}

bool Voice_Detector::struck_on_its_ring(std::size_t onset) const {
    const auto from = onset + 1 > 2 * lasting_ring_blocks ? onset + 1 - 2 * lasting_ring_blocks : 0;
    float ring_depth = 0;
    for (std::size_t block = from; block <= onset; ++block) {
        if (m_block_rings[block]) ring_depth = std::max(ring_depth, m_block_shapes[block]);
    }
    return ring_depth >= drum_tone_db && m_shaped >= ring_depth - struck_again_tone_db;
}

bool Voice_Detector::dies_from_its_loudest(float fall_share, std::size_t blocks) const {
    const auto& powers = m_block_powers;
    // Back to the last block that did not die away; the loudest since lies there or after it.
    std::size_t since = powers.size() - 1;
    const bool strictly = fall_share == ring_fall_share;
    const auto dying = [&](std::size_t block) {
        return strictly ? powers[block] < fall_share * powers[block - ring_fall_blocks]
                        : powers[block - ring_fall_blocks] >= fall_share * powers[block];
    };
    while (since > ring_fall_blocks + quiet_before_ring_blocks && dying(since)) --since;
    const auto first = powers.begin() + static_cast<std::ptrdiff_t>(since + 1 - ring_fall_blocks);
    const auto loudest = std::max_element(first, powers.end());
    // A low tone's 10 ms ripple with its phase, so its loudest may come a little after the blow: the blow is the
    // louder of the first two blocks, and nothing after it may be louder by more than the ripple. Its onset is the
    // block that the blow rose out of.
    const auto blow = strictly ? loudest : std::max_element(first, first + ring_fall_blocks);
    if (!strictly && *loudest > *blow / ring_ripple_share) return false;
    const auto onset = strictly ? loudest - 1 : first - 1;
    // A blow struck while the last one still rings rises out of that ring rather than out of quiet.
    const auto onset_index = static_cast<std::size_t>(onset - powers.begin());
    const bool out_of_a_ring = rises_out_of_a_ring(onset_index);
    const float before = out_of_a_ring ? std::accumulate(onset - quiet_before_ring_blocks, onset, 0.0F) /
                                             static_cast<float>(quiet_before_ring_blocks)
                                       : *std::max_element(onset - quiet_before_ring_blocks, onset);
    const bool again = out_of_a_ring && !strictly && struck_on_its_ring(onset_index);
    const float quiet_share = again           ? struck_again_share
                              : out_of_a_ring ? quiet_after_ring_share
                                              : quiet_before_ring_share;
    const bool out_of_quiet = before <= quiet_share * *loudest;
    // A drum's deep tone that rose out of the room's noise is told as soon as one that rose out of a ring.
    const bool drum_out_of_the_noise = !out_of_quiet && !out_of_a_ring && m_shaped >= drum_tone_db &&
                                       rang_out_of_the_rooms_noise(before, *loudest, onset_index);
    if (!out_of_quiet &&
        !(strictly ? rang_out_of_the_rooms_noise(before, *loudest, onset_index) : drum_out_of_the_noise))
        return false;
    const std::size_t needed = (out_of_a_ring || drum_out_of_the_noise) && !strictly ? ringing_blocks : blocks;
    const auto ring_from = again ? blow : loudest;
    if (powers.end() - 1 - ring_from < static_cast<std::ptrdiff_t>(needed)) return false;
    const auto after_loudest = m_block_probabilities.begin() + (loudest - powers.begin()) + 1;
    if (!out_of_a_ring && loudest == blow &&
        std::all_of(after_loudest, after_loudest + murmur_blocks, [](float p) { return p >= murmur_probability; }))
        return false;
    if (strictly) return true;
    const auto below = [&](float power) { return power * held_note_share < *loudest; };
    const auto fallen = std::find_if(loudest, powers.end(), below);
    const auto risen = std::find_if(std::make_reverse_iterator(loudest), powers.rend(), below).base();
    if (fallen - risen >= static_cast<std::ptrdiff_t>(held_note_blocks)) return false;
    const auto since_ring = static_cast<std::size_t>(ring_from - powers.begin());
    if (level_slope(since_ring) > -slow_fall_db) return false;
    // A word said into the ring, once the blow's burst has died, swells or holds; the ring goes on falling.
    const std::size_t newer_half = (since_ring + powers.size()) / 2;
    const auto newer = std::span(powers).subspan(newer_half);
    const double newer_power = std::accumulate(newer.begin(), newer.end(), 0.0) / static_cast<double>(newer.size());
    return m_own_strength < syllable_correlation || newer_power > burst_died_share * *loudest ||
           level_slope(newer_half) < 0;
}

double Voice_Detector::level_slope(std::size_t from) const {
    // The least-squares slope of the blocks' levels from there on, in decibels a block.
    double sum_x = 0, sum_y = 0, sum_xx = 0, sum_xy = 0;
    const auto count = static_cast<double>(m_block_powers.size() - from);
    for (std::size_t block = from; block < m_block_powers.size(); ++block) {
        const auto x = static_cast<double>(block - from);
        const double y = 10 * std::log10(std::max<double>(m_block_powers[block], digital_noise_power));
        sum_x += x;
        sum_y += y;
        sum_xx += x * x;
        sum_xy += x * y;
    }
    return (count * sum_xy - sum_x * sum_y) / (count * sum_xx - sum_x * sum_x);
}

bool Voice_Detector::rang_out_of_the_rooms_noise(float before, float loudest, std::size_t onset) const {
    if (m_shaped < ring_in_noise_tone_db || m_own_strength >= syllable_correlation) return false;
    if (before > quiet_before_ring_in_noise_share * loudest) return false;
    if (!m_rumbles) return before <= room_noise_share * *std::ranges::min_element(m_block_powers);
    return within_the_rumbling_rooms_noise(onset);
}

float Voice_Detector::before_above_the_rumble(std::size_t onset) const {
    const auto from = m_band_powers_above_the_rumble.begin() + static_cast<std::ptrdiff_t>(onset);
    return *std::max_element(from - quiet_before_ring_blocks, from);
}

bool Voice_Detector::within_the_rumbling_rooms_noise(std::size_t onset) const {
    return before_above_the_rumble(onset) <=
           hidden_by_the_room_share * *std::ranges::min_element(m_band_powers_above_the_rumble);
}

bool Voice_Detector::died_into_the_rumble(std::size_t onset) const {
    return within_the_rumbling_rooms_noise(onset) &&
           before_above_the_rumble(onset) <=
               died_into_the_rumble_share * *std::ranges::max_element(m_band_powers_above_the_rumble);
}

bool Voice_Detector::struck_in_a_burst() const {
    if (m_shaped < struck_tone_db || m_breadth < burst_breadth || m_breadth >= hiss_breadth) return false;
    const auto& powers = m_block_powers;
    const auto blow = powers.end() - static_cast<std::ptrdiff_t>(struck_blocks);
    if (blow[1] >= struck_fall_share * blow[0] || powers.back() >= ring_fall_share * blow[0]) return false;
    // The 10 ms before the blow's may hold its onset.
    const auto onset = blow - 1;
    return *std::max_element(onset - quiet_before_ring_blocks, onset) <= quiet_before_ring_share * *blow;
}

bool Voice_Detector::rings_bright() {
    m_blocks_heard = std::min(m_blocks_heard + 1, m_block_powers.size());
    // Heard above a room's rumble where one fills the band below the ring and heaves its level from block to block.
    const auto band_above = std::span(m_band_powers_above_the_rumble).last(m_blocks_heard);
    const auto whole_band = std::span(m_block_powers).last(m_blocks_heard);
    const float floor = *std::ranges::min_element(band_above);
    float quiet_band = 0, quiet_above = 0;
    for (std::size_t i = 0; i < band_above.size(); ++i) {
        if (band_above[i] > rumble_quiet_share * floor) continue;
        quiet_band += whole_band[i];
        quiet_above += band_above[i];
    }
    // Once a second has been heard, a rumble that fills the band is heard to go on until it has all but gone: while a
    // sound rings over it, the quietest blocks of the second are the sound's tails, which hold more above the rumble.
    if (m_blocks_heard == m_block_powers.size() && quiet_band > rumble_fill_share * quiet_above) m_rumbles = true;
    if (quiet_band < rumble_gone_share * quiet_above) m_rumbles = false;
    const bool rumbles = m_rumbles;
    const auto& powers = rumbles ? m_powers_above_the_rumble : m_block_powers;
    const float newest = powers.back();
    const float band = m_band_powers_above_the_rumble.back();
    const float breadth = !rumbles ? m_breadth : band > 0 ? newest / band : 0.0F;
    const float tail_breadth = rumbles ? bright_tail_breadth : hiss_breadth;
    m_blocks_since_bright_ring = std::min(m_blocks_since_bright_ring + 1, never_heard);
    const auto forget = [&] {
        m_bright_blow = 0;
        m_bright_tone_blocks = 0;
        m_bright_repeated = false;
        return m_bright_rings = false;
    };
    const bool remembered = m_blocks_since_bright_ring <= bright_remembered_blocks;
    if (breadth < tail_breadth || newest < quiet_before_ring_share * m_bright_blow) return forget();
    const bool toned = m_shaped >= flat_gain_db &&
                       (rumbles ? wash_band_formant() >= bright_band_peak_db : m_formant >= bright_peak_db);
    if (breadth < hiss_breadth) {
        if (m_bright_blow == 0 || newest > bright_swell_share * m_bright_blow) return forget();
        return remembered && toned;
    }
    // It was struck where it leapt within 10 ms, or within 20 ms, the 10 ms before holding the blow's onset, out of
    // the room's noise as heard before it: the first blocks of a stream rise out of nothing that was heard.
    const auto before = powers.end() - 2;
    const float rose_from = std::min(*before, *std::max_element(before - quiet_before_ring_blocks, before));
    const bool room_heard = m_blocks_heard > quiet_before_ring_blocks + 1;
    if (room_heard && newest >= bright_blow_share * rose_from &&
        newest > room_noise_share * *std::ranges::min_element(std::span(powers).last(m_blocks_heard))) {
        if (m_bright_blow == 0) forget();
        m_bright_blow = std::max(m_bright_blow, newest);
    } else if (newest > bright_swell_share * m_bright_blow) {
        return forget();
    }
    if (m_bright_blow == 0) return forget();
    const auto pitches = std::span(m_pitches).last<2>();
    m_bright_repeated =
        m_bright_repeated || (m_own_strength >= unvoiced_correlation && same_pitch(pitches[0], pitches[1]));
    m_bright_tone_blocks = m_shaped >= flat_gain_db ? m_bright_tone_blocks + 1 : 0;
    const auto held = std::span(m_block_shapes).last<bright_held_blocks>();
    const bool held_as_a_tone =
        m_bright_tone_blocks >= bright_held_blocks &&
        std::accumulate(held.begin(), held.end(), 0.0F) >= bright_tone_db * static_cast<float>(bright_held_blocks);
    if (m_bright_repeated && held_as_a_tone &&
        newest >= bright_held_share * powers[powers.size() - bright_held_blocks]) {
        m_bright_rings = true;
        m_blocks_since_bright_ring = 0;
    }
    return (m_bright_rings || m_blocks_since_bright_ring <= bright_remembered_blocks) && toned;
}

bool Voice_Detector::rings_above_a_voices_band() const {
    const float band_above = m_band_powers_above_the_rumble.back();
    const float breadth = !m_rumbles       ? m_breadth
                          : band_above > 0 ? m_powers_above_the_rumble.back() / band_above
                                           : 0.0F;
    if (m_shaped < tuned_metal_shaped_db || m_own_strength < tuned_metal_strength || breadth >= tuned_metal_breadth)
        return false;
    const Tonal_Floor::Band_Share share =
        m_floor.share_below(voice_band_lowest_hertz, voice_band_highest_hertz, room_band_share);
    return share.all < least_voice_band_share && share.new_there < least_new_voice_band_share;
}

bool Voice_Detector::clinks() const {
    const float band = m_block_powers.back();
    if (band <= 0) return false;
    const bool tail = m_whole_varied_power >= clink_tail_breadth * band && m_shaped >= clink_tail_tone_db &&
                      m_own_strength < syllable_correlation;
    return tail ||
           (m_whole_varied_power >= clink_breadth * band && m_shaped >= clink_tone_db && m_formant >= clink_formant_db);
}

bool Voice_Detector::hisses() const {
    return m_breadth >= hiss_breadth && m_formant < bright_peak_db;
}

bool Voice_Detector::dies_away() const {
    const auto latest = std::span(m_sound).last<2 * dying_away_frames>();
    const auto energy = [](std::span<const float> sound) {
        return std::inner_product(sound.begin(), sound.end(), sound.begin(), 0.0);
    };
    return energy(latest.last<dying_away_frames>()) < dying_away_share * energy(latest.first<dying_away_frames>());
}

bool Voice_Detector::swells_unbroken() const {
    return m_swell_blocks != never_heard && m_swell_blocks >= unbroken_wait_blocks && keeps_swelling();
}

bool Voice_Detector::keeps_swelling() const {
    // The newest block lies this many blocks after the burst's first.
    const std::size_t after = std::min(m_swell_blocks + 1, m_block_powers.size() - 1);
    const auto burst = std::span(m_block_powers).last(after + 1);
    const auto earlier = burst.first(after > unbroken_rise_blocks ? after - unbroken_rise_blocks + 1 : 1);
    const float power = m_block_powers.back();
    return power <= unbroken_rise_share * *std::ranges::max_element(earlier) &&
           unbroken_dip_share * power >= m_swell_loudest;
}

std::size_t Voice_Detector::swelled_out_of_the_room() const {
    const std::size_t out = std::min(blocks_out_of_the_room(), unbroken_wait_blocks);
    const auto rise = std::span(m_block_powers).last(out);
    float loudest = 0;
    for (std::size_t k = 0; k < rise.size(); ++k) {
        const auto earlier = rise.first(k > unbroken_rise_blocks ? k - unbroken_rise_blocks + 1 : 1);
        if (k > 0 && (rise[k] > unbroken_rise_share * *std::ranges::max_element(earlier) ||
                      unbroken_dip_share * rise[k] < loudest))
            return 0;
        loudest = std::max(loudest, rise[k]);
    }
    return out;
}

bool Voice_Detector::swells_again() const {
    return m_swell_blocks < unbroken_wait_blocks && unbroken_dip_share * m_block_powers.back() >= m_swell_loudest;
}

} // namespace com::zentravox::audio
