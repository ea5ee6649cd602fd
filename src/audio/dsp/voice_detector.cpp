#include "audio/dsp/voice_detector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>
#include <utility>

#include <common_audio/resampler/push_sinc_resampler.h>

#include "audio/dsp/block_format.hpp"
#include "audio/dsp/lag_correlation.hpp"

namespace com::zentravox::audio {
namespace {

using lag_correlation::Doubles;
using lag_correlation::Floats;
using lag_correlation::lanes;
using lag_correlation::load;
using lag_correlation::widened;

/// Correlations of the whitened sound over 30 ms: from `unvoiced_correlation` on, a block may be voice, and from this
/// one on it surely is. Midway, at 0.42, a block is as likely voice as not.
constexpr float certain_correlation = 0.57F;

/// What has sounded steadily for about a second is no voice, however periodic: a hum, a buzz, a dial tone, a whine.
/// A voice's partials stand out above it, by a third of their power or more where they begin; once it speaks, a held
/// vowel becomes steady too, but never as still as a machine, so a twentieth is enough to go on for up to 200 ms
/// between voiced blocks.
constexpr float new_voice_novelty = 0.3F;
constexpr float held_voice_novelty = 0.05F;
/// In the ring that a blow leaves, `washes_on` tells, a voice begins only where half of its partials are new. The
/// floor learns the ring's beating partials only slowly, so that their chance peaks stand out as new for a few hundred
/// milliseconds after the blow, and would hold the talk that the blow itself opened on and on, or open it again as
/// soon as it ends: in the ring of a blow that opened a talk, a block that is not held as a voiced syllable is voice
/// only where nearly all of what repeats is new, as a word said into the ring is.
constexpr float wash_voice_novelty = 0.5F;
constexpr std::size_t wash_held_blocks = 3;
constexpr std::size_t voice_kept_blocks = 20;
/// A voice that pauses within its talk comes back out of its pause: 100 ms and more after the talk's last voice, a
/// block that stands less than 4 dB above the quietest 10 ms of the last 300 ms is no voice resuming. What rings on at
/// about its own level has become that quietest itself, and its chance peaks there renew nothing: a crash cymbal far
/// across an office, whose blow rises only 3 dB out of the office's noise over the whole band, begins no wash that
/// `washes_on` could hear, and rings so for seconds.
constexpr std::size_t pause_before_resuming_blocks = 10;
constexpr std::size_t resumed_out_of_blocks = 30;
constexpr float resumed_rise_share = 2.5F;
/// A ride cymbal far across an office, whose blow rises only a few decibels out of the office's noise, begins no wash
/// that `washes_on` could hear, and the talk that its blow opened is carried on by the chance peaks of its strokes,
/// which repeat on their own as a voice's weakest blocks do, even as a syllable does now and then. Each stands at the
/// level that the ride rings at, less than 6 dB above the quietest 10 ms of the last 300 ms over the whole band. A
/// voice that comes back after a block without voice rises out of that, unless it has been heard as a voiced syllable
/// within the last 100 ms, as a held vowel or a voice over a machine is, whose level need not dip at all.
constexpr float risen_above_its_level_share = 4;
constexpr std::size_t syllable_kept_blocks = 10;
/// Once a talk has heard no voice for that long, only its hold goes on, and what renews the hold is a voice resuming,
/// which repeats in block after block. Out of a rumbling room, the click of a key or a soft cough now and then repeats
/// as well as a voice for a block or two, but only with the bonus that the room's noise lends it, and each such block
/// would hold the talk for another 640 ms; far across an office, the chance peaks of a ride cymbal's strokes repeat on
/// their own at 0.42 to 0.47, as a voice's weakest blocks do, a lone block every few hundred milliseconds. Blocks that
/// repeat less than a voiced syllable does renew a lapsed talk only as they would open one, in the third of them
/// running. Where the hold would end before the third, as a word said just as it ends begins, they renew it as before,
/// so that the word is not cut from its talk.
constexpr std::size_t lapsed_talk_renewed_blocks = 3;
/// Such a ride rings on the same few partials, and its chance peaks land again and again on the same few periods, to
/// within a percent, jumping from one to another, where a voice's pitch glides on and a machine's holds or wanders. A
/// block that repeats less than a voiced syllable does, at a period that three blocks of the last two seconds landed
/// on from another, each heard when no voice had been heard for 200 ms, begins a talk, or renews one that has lapsed,
/// only where nearly all of what repeats is new, as a word's onset is; and only where it stands less than 4 dB above
/// the quietest 10 ms of the last 300 ms, as such a crest does, the ride ringing on at about its own level. A word said
/// into a ring, even one whose first blocks are read at the ring's own periods, mostly rises further out of it.
constexpr std::size_t unspoken_period_blocks = 3;
/// Out of a rumbling room, the rumble's own dips leave the quietest 10 ms of the last 300 ms so low that such a crest
/// far away may stand 10 dB above it over the whole band, while above the rumble it stands less than 6 dB above its
/// own level, the ride ringing on. A word said into a ring there may rise as little above the rumble in its first
/// blocks, at the ring's own periods too; but nearly half of what repeats in them is new, where in a crest little more
/// than a third is. At a period landed on so, such a block begins a talk, or renews one that has lapsed, only where 40%
/// of what repeats is new.
constexpr float landed_in_a_rumble_novelty = 0.4F;
/// Each stroke of such a ride strikes again the partials that the stroke before it struck, and the chance peaks of a
/// few strokes repeat as a voice's weakest blocks do, new against what has sounded lately, as what comes back out of a
/// pause is, but less so against the last half second, in which the stroke before sounded them. A block that would
/// begin a talk, or renew one that has lapsed, is no voice where what is new of it against the last half second falls
/// 0.05 or more short of what is new against what has sounded lately, where less than 0.62 of it is new against the
/// last half second and less than 0.7 against what has sounded lately, and where its envelope lies within 4 dB of the
/// envelope that the blocks of about the last half second have kept, as the ride's does from one stroke to the next;
/// unless it repeats on its own at 0.66 or more, which such chance peaks never do. A word said over a sound that comes
/// back so brings formants of its own, or is nearly all new, or repeats far better than the sound, as one said over a
/// motor whose speed wanders does. Where a rumble fills the band, the envelope is the rumble's, and tells nothing.
/// Such strokes open it again after the talk that the ride's blow opened: where no voice has been heard for 10 s, the
/// first stroke's ping, dying from its onset, may read so too, and begins its talk as a blow does.
constexpr float come_back_novelty_share = 0.05F;
constexpr float come_back_lasting_novelty = 0.62F;
constexpr float come_back_novelty = 0.7F;
constexpr float come_back_correlation = 0.66F;
constexpr float kept_envelope_db = 4;
constexpr float kept_envelope_rise = 0.05F;
constexpr std::size_t come_back_after_voice_blocks = 1000;
/// Before a talk has begun, a lone voice block holds the blocks after it, and such chance peaks may be held so: the
/// blocks of its hold that come back so are no voice either, where less than 0.66 of them is new against the last half
/// second and less than 0.72 against what has sounded lately, and where their period is not the block before's, to
/// within 2%, as a voice's is, whose pitch glides; and only where a voice was heard in the 10 s before the lone block,
/// so that the ride's first stroke may still open it, as a blow does. Nor is a block heard as voice only through that
/// hold one that holds the blocks after it: a word's onset begins its talk within 200 ms, while the chance peaks of a
/// ride's strokes would hold one another on, a lone block every few hundred milliseconds, until a run of them began a
/// talk.
constexpr float held_come_back_lasting_novelty = 0.66F;
constexpr float held_come_back_novelty = 0.72F;
/// A word's onset, rising over a blow's ring, may keep the ring's partials from being heard as a ring for a block or a
/// few: a talk that begins within 100 ms of the ring last heard began over it.
constexpr std::size_t ring_unheard_blocks = 10;
/// Of a sound taken for a machine, only partials that are nearly all new count: a voice over it has a pitch of its own.
constexpr float machine_novelty = 0.8F;
/// A word said into a wash rises out of it, or takes the sound away from its envelope, and so ends it; but the pitch of
/// its first syllable may land on a period that the ring held, or on a whole multiple of one, and the word be taken for
/// the ring or for a machine however much of it is new, and wait 100 ms and more for its vowel to be nearly all new.
/// For 150 ms after what ended the wash while no talk was under way, a block taken so is voice where half of what
/// repeats is new, as a voice that begins over a ring must be; the ring's own chance peaks, long heard by the floor,
/// come to less. A crash struck again far across an office leaves the wash's envelope too, and the talk that its onset
/// opens is already under way by then: its ring, new at its partials as a word is, keeps the machine's bar.
constexpr std::size_t wash_left_blocks = 15;
/// A word said 5 dB under a cymbal's wash far across a room is heard at its own pitch in a block or two, nearly all
/// new, while the wash rings on around it; in the wash of a blow that opened a talk, or taken for a machine where its
/// pitch lands on the wash's, it would wait for a novelty of 0.8. The wash's own chance peaks jump from one period to
/// another, while a voice's pitch glides by no more than 2% from one block to the next. So, while no talk is under
/// way, a block of the wash read within 2% of the period of the block before is voice where 0.7 of what repeats is
/// new, as the chance peaks of noise seldom are; and the talk that such blocks begin is the word's: they go on as
/// they began, and once the word has ended the wash, it is heard as one said out of a wash. Within 300 ms of a stroke
/// the wash still holds every block that keeps its envelope: a crash struck again across an office rings on new
/// partials there, at a pitch as steady as a voice's.
constexpr float voice_glide_share = 0.02F;
constexpr float said_into_a_wash_novelty = 0.7F;

/// Where the sound comes back after a guess, the floor's window holds the seam for some blocks. What is new in them
/// may be the seam's, so they keep up a voice only where one was heard up to the guess.
constexpr std::size_t seam_blocks = (Tonal_Floor::window - 1) / Voice_Detector::analysis_frames;

/// A talk begins once a voice has been heard in two blocks running: a single block may be a chance peak of noise.
constexpr std::size_t talk_begun_blocks = 2;

/// The envelope is looked at from 0 Hz to the top of the band in steps of 31.25 Hz.
constexpr std::size_t envelope_steps = 64;

/// The cosines of the lags 1 to N - 1 at each point of the envelope.
template <std::size_t N>
std::array<std::array<double, N>, envelope_steps + 1> envelope_cosines() {
    std::array<std::array<double, N>, envelope_steps + 1> cosines{};
    for (std::size_t point = 0; point <= envelope_steps; ++point) {
        const double radians = std::numbers::pi * static_cast<double>(point) / envelope_steps;
        for (std::size_t lag = 1; lag < N; ++lag) cosines[point][lag] = std::cos(radians * static_cast<double>(lag));
    }
    return cosines;
}

/// At each point from 0 Hz to the top of the band, the inverse of the envelope that this predictor takes away: |A|²,
/// the predictor's own autocorrelation seen through the cosines.
template <std::size_t N>
std::array<double, envelope_steps + 1> inverse_envelope(const std::array<double, N>& predictor) {
    static const auto cosines = envelope_cosines<N>();
    std::array<double, N> own{};
    for (std::size_t lag = 0; lag < N; ++lag) {
        for (std::size_t i = 0; i + lag < N; ++i) own[lag] += predictor[i] * predictor[i + lag];
    }
    std::array<double, envelope_steps + 1> inverse{};
    for (std::size_t point = 0; point <= envelope_steps; ++point) {
        double value = own[0];
        for (std::size_t lag = 1; lag < N; ++lag) value += 2 * own[lag] * cosines[point][lag];
        // Rounding may leave a trace below 0 where the predictor all but cancels a frequency.
        inverse[point] = std::max(value, std::numeric_limits<double>::min());
    }
    return inverse;
}

/// In decibels, the most that an envelope, given by its inverse, climbs, going up in frequency from this point of it,
/// above the lowest that it has fallen to since: 0 for an envelope that only falls.
float climb_from(std::span<const double, envelope_steps + 1> inverses, std::size_t from) {
    double deepest = 0, climb = 1;
    for (const double inverse : inverses.subspan(from)) {
        deepest = std::max(deepest, inverse);
        climb = std::max(climb, deepest / inverse);
    }
    return static_cast<float>(10 * std::log10(climb));
}

/// In decibels, the most that the envelope that this predictor takes away climbs, going up in frequency, above the
/// lowest that it has fallen to below: 0 for an envelope that only falls.
template <std::size_t N>
float formant_climb(const std::array<double, N>& predictor) {
    return climb_from(inverse_envelope(predictor), 0);
}

/// A block's period may be read as two or three of the sound's own, so its lowest partial lies up to three times
/// above the pitch read.
constexpr float periods_read = 3;

/// In decibels, the envelope that a predictor takes away, given by its inverse, at each point from 0 Hz to the top of
/// the band. The whitening's predictor begins with 1 and has its zeros inside the unit circle, so the envelope's mean
/// in decibels over the band is 0, whatever the sound's level: envelopes compare by their shape alone.
Voice_Detector::Envelope envelope_of(const std::array<double, envelope_steps + 1>& inverses) {
    static_assert(std::tuple_size_v<Voice_Detector::Envelope> == envelope_steps + 1);
    Voice_Detector::Envelope envelope{};
    std::ranges::transform(inverses, envelope.begin(),
                           [](double inverse) { return static_cast<float>(-10 * std::log10(inverse)); });
    return envelope;
}

/// In decibels, how far apart two envelopes lie, as the root of their mean squared difference over the band.
float envelope_distance(const Voice_Detector::Envelope& one, const Voice_Detector::Envelope& other) {
    double sum = 0;
    for (std::size_t point = 0; point < one.size(); ++point) {
        const double difference = one[point] - other[point];
        sum += difference * difference;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(one.size())));
}

} // namespace

const Voice_Detector::Envelope& Voice_Detector::block_envelope() const {
    return m_block_envelope;
}

float Voice_Detector::distance(const Envelope& one, const Envelope& other) {
    return envelope_distance(one, other);
}

float Voice_Detector::formant_above_the_pitch() const {
    if (m_pitch <= 0) return m_formant;
    // The envelope's points lie a 64th of half the analysis rate apart, so a period of P samples sounds at 128 / P.
    const auto& inverses = m_inverse_envelope;
    const auto lowest_partial = static_cast<std::ptrdiff_t>(
        std::min<long>(std::lround(periods_read * 2 * envelope_steps / m_pitch), envelope_steps));
    // Where the inverse is least, the envelope is highest.
    const auto highest = std::min_element(inverses.begin(), inverses.begin() + lowest_partial + 1);
    return climb_from(inverses, static_cast<std::size_t>(highest - inverses.begin()));
}

namespace {

/// A microphone's offset is no sound. The blocker passes all above 10 Hz.
constexpr float offset_pole = 0.985F;

/// In digital silence the blocker's output would shrink into a denormal number that never reaches 0, and everything
/// that reads the sound would then be slow; this far below the quietest sound it is taken for nothing.
constexpr float no_output = 1e-20F;

/// The envelope is smoothed over 60 Hz, and taken to lie 40 dB above the noise at most, so that a narrow peak does not
/// make the whitening filter ring.
constexpr double smoothing_hertz = 60;
constexpr double white_noise_share = 1.0001;

/// What each lag of the autocorrelation is weighed with, so that the envelope comes out smoothed over 60 Hz.
template <std::size_t N>
std::array<double, N> smoothing_factors() {
    std::array<double, N> factors{};
    for (std::size_t lag = 0; lag < N; ++lag) {
        const double smoothing = smoothing_hertz * 2 * std::numbers::pi * lag / Voice_Detector::analysis_rate;
        factors[lag] = std::exp(-0.5 * smoothing * smoothing);
    }
    return factors;
}

template <std::size_t N>
std::array<double, N> hann_window() {
    std::array<double, N> window{};
    for (std::size_t i = 0; i < N; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (i + 0.5) / N);
    return window;
}

/// Levinson-Durbin: the predictor whose error is the sound without its envelope, from the sound's autocorrelation; and
/// the power of that error.
template <std::size_t N>
std::array<double, N> predictor_of(const std::array<double, N>& autocorrelation, double& error) {
    std::array<double, N> predictor{1};
    error = autocorrelation[0];
    for (std::size_t i = 1; i < N && error > 0; ++i) {
        double sum = autocorrelation[i];
        for (std::size_t j = 1; j < i; ++j) sum += predictor[j] * autocorrelation[i - j];
        const double reflection = -sum / error;
        const auto previous = predictor;
        for (std::size_t j = 1; j < i; ++j) predictor[j] = previous[j] + reflection * previous[i - j];
        predictor[i] = reflection;
        error *= 1 - reflection * reflection;
    }
    return predictor;
}

} // namespace

Voice_Detector::Voice_Detector() = default;

Voice_Detector::~Voice_Detector() = default;

bool Voice_Detector::take(std::span<const float> block) {
    // At a rate like 22050 Hz a block is a little shorter than 10 ms, and is taken for 10 ms at a slightly lower rate.
    if (!is_processable_rate(static_cast<std::uint32_t>(block.size() * blocks_per_second))) return false;
    if (block.size() != m_frames) {
        m_frames = block.size();
        m_resampler = std::make_unique<webrtc::PushSincResampler>(m_frames, analysis_frames);
    }
    std::shift_left(m_sound.begin(), m_sound.end(), analysis_frames);
    const auto newest = std::span(m_sound).last<analysis_frames>();
    m_resampler->Resample(block.data(), block.size(), newest.data(), analysis_frames);
    remove_offset(newest);
    return true;
}

void Voice_Detector::hear_guess(std::span<const float> block) {
    if (!take(block)) return;
    m_floor.hear_guess(std::span(m_sound).last<analysis_frames>());
    if (m_blocks_since_guess != 0) m_voice_before_guess = m_blocks_since_voice == 0;
    m_blocks_since_guess = 0;
}

float Voice_Detector::analyze(std::span<const float> block) {
    if (!take(block)) return 0;
    const auto newest = std::span(m_sound).last<analysis_frames>();
    ++m_blocks_since_guess;
    m_floor.hear_a_rumble(m_rumbles);
    m_floor.hear(newest, m_talk_begun);
    hear_level(newest);
    const auto [squares, samples] = hear_above_the_rumble(block);
    const double whole = squares / static_cast<double>(block.size());
    m_breadth = m_block_powers.back() > 0 ? static_cast<float>(whole / m_block_powers.back()) : 0.0F;
    std::shift_left(m_breadths.begin(), m_breadths.end(), 1);
    m_breadths.back() = m_breadth;
    m_whole_power = static_cast<float>(whole);
    const double offset = samples / static_cast<double>(block.size());
    m_whole_varied_power = static_cast<float>(whole - offset * offset);
    hear_the_wash_band();
    forget_a_tune_spoken_over();
    whiten();
    const float strength = periodicity();
    const float probability =
        std::clamp((strength - unvoiced_correlation) / (certain_correlation - unvoiced_correlation), 0.0F, 1.0F);
    return unless_steady(probability);
}

void Voice_Detector::remove_offset(std::span<float> sound) {
    for (float& sample : sound) {
        const float input = sample;
        m_offset_output = input - m_offset_input + offset_pole * m_offset_output;
        if (std::abs(m_offset_output) < no_output) m_offset_output = 0;
        sample = m_offset_output;
        m_offset_input = input;
    }
}

float Voice_Detector::unless_steady(float probability) {
    // What rings on at the partials that a blow struck is the blow's ring, however new it is to the floor. Over a ring
    // as dense as a gong's, a voice is heard by what is new of it near the ring's partials too, where half of it is
    // new, as in a wash; the ring's own chance peaks, out of a rumbling room, come to less. A talk that the blow itself
    // opened is the ring's, and ends as what is new away from the ring dies.
    // Over a ring of a few partials, as a singing bowl's, most of a voice's partials lie away from the ring's, and what
    // is new there is weighed against the ring's power as well, since a period whose partials miss the ring may be
    // read from it all the same: a word said 5 dB under the ring earns a fifth of what is new of it at its own pitch,
    // however clearly it repeats there. A block that repeats as well as a voiced syllable is heard as over a dense
    // ring, by what is new of it against its own power; but not within 300 ms of the blow, nor just after a stroke on
    // the ring, whose partials, not all known yet, repeat as well as that and as new.
    m_blocks_since_a_blows_ring = m_floor.rings_since_a_blow() ? 0 : m_blocks_since_a_blows_ring + 1;
    if (!m_talk_begun) m_talk_over_a_ring = m_blocks_since_a_blows_ring <= ring_unheard_blocks;
    if (m_floor.rings_since_a_blow()) {
        const auto ring = m_floor.novelty_off_the_blows_ring(m_pitch);
        const bool as_a_syllable = m_own_strength >= syllable_correlation && !ring.just_struck;
        const bool over_it = (ring.dense || as_a_syllable) && ring.over_a_dense_ring >= wash_voice_novelty &&
                             (!m_talk_begun || m_talk_over_a_ring);
        const float off_the_ring = over_it ? ring.over_a_dense_ring : ring.clear;
        m_novelty = std::min(m_novelty, off_the_ring);
        m_unbeaten_novelty = std::min(m_unbeaten_novelty, off_the_ring);
    }
    const bool machine = sounds_like_a_machine(probability) &&
                         (m_machine_periods < 2 || m_floor.new_between(m_pitch, m_machine_periods) < machine_novelty);
    const bool the_talks_machine = machine && reads_the_talks_machine();
    hear_the_machines_note(machine);
    m_talk_taken_for_a_machine = m_talk_begun && (m_talk_taken_for_a_machine || machine);
    const bool after_a_seam = m_blocks_since_guess <= seam_blocks && !m_voice_before_guess;
    // Read away from a ring's own periods, a block may be the crest of the ring's beat, and keeps up no talk of its
    // own.
    const std::size_t since_voice = m_talk_begun ? m_blocks_since_voice : m_blocks_since_voice_unheld;
    const bool speaking =
        since_voice <= voice_kept_blocks && !machine && !after_a_seam && (!m_astray_in_a_ring || m_talk_begun);
    const bool wash = washes_on();
    const bool held =
        speaking && (!wash || (m_own_strength >= syllable_correlation && m_blocks_since_voice < wash_held_blocks));
    if (m_wash_own_talk && m_talk_begun) m_wash_opened_talk = true;
    const bool opened_by_its_blow = wash && m_wash_opened_talk;
    const bool renewing = !m_talk_opened || m_blocks_since_voice > voice_kept_blocks ||
                          (m_lapsed_voice_run > 0 && m_lapsed_voice_run < lapsed_talk_renewed_blocks);
    const bool out_of_a_wash = m_blocks_since_wash_left <= wash_left_blocks;
    if (!m_talk_begun) m_talk_said_into_a_wash = false;
    const float pitch_before = m_pitches.end()[-2];
    const bool pitch_held =
        m_pitch > 0 && pitch_before > 0 && std::abs(m_pitch / pitch_before - 1) <= voice_glide_share;
    const bool said_into_the_wash = wash && (!m_talk_begun || m_talk_said_into_a_wash) && pitch_held &&
                                    (machine ? m_unbeaten_novelty : m_novelty) >= said_into_a_wash_novelty;
    const float bar = said_into_the_wash                         ? said_into_a_wash_novelty
                      : machine && out_of_a_wash                 ? wash_voice_novelty
                      : machine || (wash && repeats_the_wash())  ? machine_novelty
                      : renewing && repeats_an_unspoken_period() ? machine_novelty
                      : held                                     ? held_voice_novelty
                      : opened_by_its_blow                       ? machine_novelty
                      : wash || m_astray_in_a_ring               ? wash_voice_novelty
                                                                 : new_voice_novelty;
    const float needed =
        renewing && repeats_an_unspoken_period_in_a_rumble() ? std::max(bar, landed_in_a_rumble_novelty) : bar;
    const bool come_back = comes_back_as_a_steady_sound(machine, speaking);
    const bool tune = plays_a_tune();
    const bool struck_again = strikes_the_note_again();
    // A machine holds its partials' level; what a beating ring's crests tell is of no machine.
    if ((machine ? m_unbeaten_novelty : m_novelty) < needed || (the_talks_machine && !said_into_the_wash) || tune ||
        m_a_known_note || m_sweeping || come_back || struck_again ||
        (!speaking && ((holds_its_level() && !a_voice_swells_over_a_still_level()) || begins_without_a_formant())) ||
        (!m_talk_begun && m_in_one_high_partial >= whistle_share))
        probability = 0;
    std::shift_left(m_block_probabilities.begin(), m_block_probabilities.end(), 1);
    m_block_probabilities.back() = probability;
    // What the detector learns of pitches and machines is the same either way; only its verdict changes.
    const bool in_a_talk = m_blocks_since_voice <= hang_over_blocks;
    const bool ringing = rings_down();
    const bool bright = rings_bright();
    const auto pitches = std::span(m_pitches).last<2>();
    const bool settling = m_own_strength > m_own_strength_before && same_pitch(pitches[0], pitches[1]);
    const bool of_a_short_breath = (m_like_a_short_breath || m_short_breath_dying) &&
                                   m_own_strength < syllable_correlation && m_syllable_run == 0 && !settling;
    // A breath drawn in, as a sneeze's "ah", swells on at its shape within the talk that it may have opened, and a
    // chance peak of it may repeat as well as a syllable does in one block: that block alone keeps up no talk.
    const bool of_a_drawn_breath =
        m_talk_begun && m_breath_sounding && m_like_a_breath && m_syllable_run == 0 && !settling;
    if (m_repeat == Repeat::stopped || m_repeat == Repeat::dying || (m_repeat == Repeat::just_begun && in_a_talk) ||
        ringing || bright || clinks() || m_wash_restruck || of_a_short_breath || of_a_drawn_breath ||
        rings_above_a_voices_band())
        probability = 0;
    const bool at_its_kept_envelope = keeps_its_envelope();
    const bool voice_heard_lately = m_blocks_since_voice <= come_back_after_voice_blocks;
    const bool period_held =
        m_pitch > 0 && m_period_before > 0 && std::abs(m_pitch / m_period_before - 1) <= voice_glide_share;
    const bool held_before_a_talk = held && !m_talk_begun && m_held_after_a_voice && !period_held;
    if (renewing && (!held || held_before_a_talk) && !m_rumbles && voice_heard_lately && at_its_kept_envelope &&
        comes_back_as_it_sounded(held_before_a_talk))
        probability = 0;
    if (m_talk_begun && m_blocks_since_voice >= pause_before_resuming_blocks &&
        m_blocks_since_voice <= voice_kept_blocks && !resumes_out_of_a_pause())
        probability = 0;
    if (m_talk_opened && m_blocks_since_voice > 0 && m_blocks_since_syllable > syllable_kept_blocks &&
        !rises_above_its_level())
        probability = 0;
    const bool lapsed = m_talk_opened && m_blocks_since_voice > voice_kept_blocks;
    m_lapsed_voice_run = lapsed && probability >= as_likely_as_not ? m_lapsed_voice_run + 1 : 0;
    const bool held_till_renewed =
        m_blocks_since_voice + lapsed_talk_renewed_blocks + 1 - m_lapsed_voice_run <= hang_over_blocks;
    if (m_lapsed_voice_run > 0 && m_lapsed_voice_run < lapsed_talk_renewed_blocks && held_till_renewed &&
        m_own_strength < syllable_correlation)
        probability = 0;
    const bool voice = probability >= as_likely_as_not;
    hear_wash(wash, voice);
    hear_unspoken_period(voice, machine);
    m_blocks_since_voice = voice ? 0 : m_blocks_since_voice + 1;
    if (voice && (!held || m_talk_begun)) {
        m_blocks_since_voice_unheld = 0;
        m_held_after_a_voice = voice_heard_lately;
    } else {
        ++m_blocks_since_voice_unheld;
    }
    // A word whose onset was held back as a short breath heard, and which has climbed past that breath in the same
    // rise out of the room's noise, counts that onset as voice.
    const bool onset_held =
        m_like_a_short_breath && !voice && m_own_strength + m_share_unless_breath * m_whole_bonus >= voiced_correlation;
    const std::size_t risen = onset_held || m_held_onset_blocks > 0 ? blocks_risen(true) : 0;
    const bool climbed_past = m_held_onset_blocks > 0 && !m_like_a_breath && risen > m_held_onset_blocks;
    const std::size_t run_before = climbed_past ? std::max(m_voice_run, m_held_onset_blocks) : m_voice_run;
    m_voice_run = voice && !m_after_quiet ? run_before + 1 : 0;
    m_held_onset_blocks = onset_held && risen > 0 ? m_held_onset_blocks + 1 : 0;
    m_talk_begun = (m_talk_begun || m_voice_run >= talk_begun_blocks) && m_blocks_since_voice <= hang_over_blocks;
    m_talk_opened = m_talk_begun && (m_talk_opened || m_voice_run > talk_begun_blocks);
    m_blocks_in_talk = m_talk_begun ? m_blocks_in_talk + 1 : 0;
    m_talk_said_into_a_wash = m_talk_begun && (m_talk_said_into_a_wash || (voice && said_into_the_wash));
    hear_the_talks_note(voice, struck_again);
    hear_syllable();
    m_own_strength_before = m_own_strength;
    return probability;
}

bool Voice_Detector::resumes_out_of_a_pause() const {
    const auto pause = std::span(m_block_powers).last<resumed_out_of_blocks>();
    return m_block_powers.back() >= resumed_rise_share * *std::ranges::min_element(pause);
}

bool Voice_Detector::rises_above_its_level() const {
    const auto last = std::span(m_powers_above_the_rumble).last<resumed_out_of_blocks>();
    return m_powers_above_the_rumble.back() >= risen_above_its_level_share * *std::ranges::min_element(last);
}

bool Voice_Detector::keeps_its_envelope() {
    const Envelope envelope = block_envelope();
    const bool kept = envelope_distance(envelope, m_kept_envelope) <= kept_envelope_db;
    for (std::size_t point = 0; point < envelope.size(); ++point)
        m_kept_envelope[point] += kept_envelope_rise * (envelope[point] - m_kept_envelope[point]);
    return kept;
}

bool Voice_Detector::comes_back_as_it_sounded(bool before_a_talk) const {
    return m_own_strength < come_back_correlation &&
           m_novelty < (before_a_talk ? held_come_back_novelty : come_back_novelty) &&
           m_lasting_novelty < (before_a_talk ? held_come_back_lasting_novelty : come_back_lasting_novelty) &&
           m_novelty - m_lasting_novelty >= come_back_novelty_share;
}

bool Voice_Detector::repeats_an_unspoken_period() const {
    return m_own_strength < syllable_correlation && !resumes_out_of_a_pause() && lands_on_an_unspoken_period();
}

bool Voice_Detector::repeats_an_unspoken_period_in_a_rumble() const {
    return m_rumbles && m_own_strength < syllable_correlation && !rises_above_its_level() &&
           lands_on_an_unspoken_period();
}

bool Voice_Detector::lands_on_an_unspoken_period() const {
    if (m_pitch <= 0) return false;
    const auto landed = [&](float period) { return period > 0 && std::abs(period / m_pitch - 1) <= same_pitch_share; };
    return static_cast<std::size_t>(std::ranges::count_if(m_unspoken_periods, landed)) >= unspoken_period_blocks;
}

void Voice_Detector::hear_unspoken_period(bool voice, bool machine) {
    const bool anew =
        m_pitch > 0 && (m_period_before <= 0 || std::abs(m_period_before / m_pitch - 1) > same_pitch_share);
    std::shift_left(m_unspoken_periods.begin(), m_unspoken_periods.end(), 1);
    m_unspoken_periods.back() =
        anew && !voice && !machine && m_blocks_since_voice > voice_kept_blocks && m_own_strength >= unvoiced_correlation
            ? m_pitch
            : 0;
    m_period_before = m_pitch;
}

float Voice_Detector::wash_band_formant() const {
    return wash_band_shape().formant;
}

Voice_Detector::Band_Shape Voice_Detector::wash_band_shape() const {
    static const auto hann = hann_window<window>();
    static const auto smoothing = smoothing_factors<order + 1>();
    std::array<double, window> windowed{};
    for (std::size_t i = 0; i < window; ++i) windowed[i] = hann[i] * m_wash_band_sound[i];
    std::array<double, order + 1> autocorrelation{};
    for (std::size_t lag = 0; lag <= order; ++lag) {
        double sum = 0;
        for (std::size_t i = lag; i < window; ++i) sum += windowed[i] * windowed[i - lag];
        autocorrelation[lag] = smoothing[lag] * sum;
    }
    autocorrelation[0] *= white_noise_share;
    double error = 0;
    const auto predictor = predictor_of(autocorrelation, error);
    const float shaped =
        error > 0 && autocorrelation[0] > 0 ? static_cast<float>(10 * std::log10(autocorrelation[0] / error)) : 0;
    return {formant_climb(predictor), shaped};
}

void Voice_Detector::whiten() {
    static const auto hann = hann_window<window>();
    static const auto smoothing = smoothing_factors<order + 1>();
    // A double holds each float as it is.
    std::array<double, order + residual_length> sound;
    static_assert(sound.size() % lanes == 0);
    for (std::size_t i = 0; i < sound.size(); i += lanes) {
        const Doubles pair = widened(load<Floats>(&m_sound[i]));
        std::memcpy(&sound[i], &pair, sizeof pair);
    }

    // The lags go in pairs, each pair over the whole window; the zeros past its end add nothing to a sum.
    constexpr std::size_t lag_pairs = order / 2 + 1;
    std::array<double, window + 2 * lag_pairs> windowed{};
    const auto latest = std::span(sound).last<window>();
    for (std::size_t i = 0; i < window; ++i) windowed[i] = hann[i] * latest[i];
    std::array<Doubles, lag_pairs> sums{};
    for (std::size_t i = 0; i < window; ++i) {
#pragma GCC unroll 8
        for (std::size_t pair = 0; pair < lag_pairs; ++pair) {
            sums[pair] += load<Doubles>(&windowed[i + 2 * pair]) * windowed[i];
        }
    }
    std::array<double, order + 1> autocorrelation{};
    for (std::size_t lag = 0; lag <= order; ++lag) autocorrelation[lag] = smoothing[lag] * sums[lag / 2][lag % 2];
    autocorrelation[0] *= white_noise_share;

    double error = 0;
    const auto predictor = predictor_of(autocorrelation, error);

    m_shaped =
        error > 0 && autocorrelation[0] > 0 ? static_cast<float>(10 * std::log10(autocorrelation[0] / error)) : 0;
    // What the envelope tells of the block is read from it once.
    m_inverse_envelope = inverse_envelope(predictor);
    m_formant_before = std::exchange(m_formant, climb_from(m_inverse_envelope, 0));
    m_block_envelope = envelope_of(m_inverse_envelope);
    // All that the periods are compared over goes through the same predictor, so that a change of the envelope
    // between blocks leaves no seam.
    std::array<Doubles, order + 1> taps;
    for (std::size_t k = 0; k <= order; ++k) taps[k] = Doubles{predictor[k], predictor[k]};
    static_assert(residual_length % lanes == 0);
    for (std::size_t i = 0; i < residual_length; i += lanes) {
        Doubles sum{};
#pragma GCC unroll 16
        for (std::size_t k = 0; k <= order; ++k) sum += taps[k] * load<Doubles>(&sound[order + i - k]);
        for (std::size_t lane = 0; lane < lanes; ++lane) m_residual[i + lane] = static_cast<float>(sum[lane]);
    }
}

void Voice_Detector::hear_level(std::span<const float> newest) {
    std::shift_left(m_block_powers.begin(), m_block_powers.end(), 1);
    m_block_powers.back() = static_cast<float>(std::inner_product(newest.begin(), newest.end(), newest.begin(), 0.0) /
                                               static_cast<double>(newest.size()));
}

} // namespace com::zentravox::audio
