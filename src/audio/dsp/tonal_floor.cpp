#include "audio/dsp/tonal_floor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <numeric>
#include <ranges>
#include <span>

#include <common_audio/third_party/ooura/fft_size_256/fft4g.h>

namespace com::zentravox::audio {
namespace {

/// Band loops take four bands at a time, and the one left over alone, through the same code: a value is a float or
/// four, a count or a mask an int or four, and each lane goes through the same operations as a band alone would.
constexpr std::size_t lanes = 4;
using Floats = float __attribute__((vector_size(lanes * sizeof(float))));
using Integers = std::int32_t __attribute__((vector_size(lanes * sizeof(std::int32_t))));
using Counts = std::uint16_t __attribute__((vector_size(lanes * sizeof(std::uint16_t))));

float load(float, const float* from) {
    return *from;
}

Floats load(Floats, const float* from) {
    Floats loaded;
    std::memcpy(&loaded, from, sizeof loaded);
    return loaded;
}

std::int32_t load(std::int32_t, const std::uint16_t* from) {
    return *from;
}

Integers load(Integers, const std::uint16_t* from) {
    Counts loaded;
    std::memcpy(&loaded, from, sizeof loaded);
    return __builtin_convertvector(loaded, Integers);
}

std::int32_t load(std::int32_t, const std::int32_t* from) {
    return *from;
}

Integers load(Integers, const std::int32_t* from) {
    Integers loaded;
    std::memcpy(&loaded, from, sizeof loaded);
    return loaded;
}

void store(float value, float* to) {
    *to = value;
}

void store(Floats values, float* to) {
    std::memcpy(to, &values, sizeof values);
}

/// The counts stay within 16 bits.
void store(std::int32_t count, std::uint16_t* to) {
    *to = static_cast<std::uint16_t>(count);
}

void store(Integers counts, std::uint16_t* to) {
    const Counts narrowed = __builtin_convertvector(counts, Counts);
    std::memcpy(to, &narrowed, sizeof narrowed);
}

/// A mask's opposite: a comparison gives a bool for one band and a lane of all ones for each of four.
bool none(bool mask) {
    return !mask;
}

Integers none(Integers mask) {
    return ~mask;
}

/// Calls `step(k, value, count)` for the bands from k on, four at a time and then one, with a float and an int, or
/// four of each, standing for the types to take them in.
template <std::size_t N, class Step>
void for_each_band(Step step) {
    std::size_t k = 0;
    for (; k + lanes <= N; k += lanes) step(k, Floats{}, Integers{});
    for (; k < N; ++k) step(k, 0.0F, std::int32_t{});
}

constexpr double block_seconds = 0.01;
/// A partial 6 dB above what has lately sounded in its band is new there, where the room's noise seldom rises so far.
constexpr float new_partial_share = 4;

float share_per_block(double seconds) {
    return static_cast<float>(1 - std::exp(-block_seconds / seconds));
}

/// A steady partial is learnt within about a second, and what has fallen silent is forgotten within a tenth of one, or
/// within half a second by the lasting floor.
const float rise = share_per_block(1.0);
/// A machine's partials hold still, where a voice's waver: a band whose power has changed by less than a tenth since
/// the window before this one is learnt within 0.3 s. Windows that overlap would find the power of noise steady too.
const float steady_rise = share_per_block(0.3);
constexpr float still = 1.1F;
const float recent_fall = share_per_block(0.1);
/// A rush of noise, as of breath blown into the microphone, leaves no partial in the recent floor, but power spread
/// over its bands, and where it stops they all fall at once, far below what the floor learnt of them. Falling by its
/// tenth of a second alone, the floor would hold a rush 30 dB above a word for three quarters of a second, and the
/// word said after it would not be new. So where a band and the two either side of it have all fallen 20 dB below the
/// floor, and no partial stands out there, the band is forgotten at once, down to 20 dB above what it holds now. A
/// partial stands out in the floor 6 dB and more above the bands two away from it, which its power does not reach
/// through the window, and is kept with the bands either side that its power spreads over, which do not stand out
/// themselves: the partials of a beep, or of a trill's note, that pauses come back no more new than before. The power
/// of noise falls 20 dB below its floor in one band now and then, but not in five at once.
constexpr float most_held_above = 100;
const float lasting_fall = share_per_block(0.5);
/// Falling by its half second alone, the lasting floor would hold what a clap, a knock or a cough 60 dB above the room
/// sounded for 6.6 s, and a hiss that begins a word said 2 s after it would not be new. So where a band has lain below
/// half the lasting floor for half a second, what the floor holds there sounded longer ago than it is meant to
/// remember, and the band is learnt afresh from what it holds now. The power of noise seldom stays below half its
/// floor for 50 blocks running.
constexpr std::uint16_t lasting_forgotten_blocks = 50;
constexpr float lasting_fallen_share = 2;
/// A sound that has sounded on for a while and then stopped, as a fan switched off or a noise cut short, has gone
/// once it has left the window: its bands lie far below what the lasting floor learnt of them. Kept there for the half
/// second meant for a sound that pauses, it leaves nothing new in a word whispered, or said in a deep or a creaky
/// voice, 0.4 s after it, and that word waits until the half second is up, or is lost. A sound that pauses and comes
/// back, as claps, keys, a drum, a hammer or a tune's notes do, falls silent between its bursts, or rises out of the
/// room far above what the floor holds; a ring's partial sinks between its blows. So where a band and the two either
/// side of it have sounded within 20 dB of the band's lasting floor for 0.8 s, neither rising 20 dB above it nor
/// falling 20 dB below it for 30 ms, and then all lie 20 dB below it for 30 ms, the band is learnt afresh from what
/// they hold now, unless it holds a partial. The room's noise never falls 20 dB below its floor in five bands at once.
constexpr std::uint16_t ended_after_blocks = 80;
constexpr std::uint16_t gone_blocks = 3;
constexpr float unlearnt_share = 100;
/// Two modes of a ring a hertz or two apart share a band and beat: the band's power swells and sinks by 10 to 20 dB
/// a beat, and the recent floor, which forgets in a tenth of a second, would hear each swell as a new partial and keep
/// a talk going for as long as the ring lasts. So each band where a partial sounds also keeps its crest, the loudest it
/// swelled to, falling by itself within 4 s, as slowly as a slow ring dies. A ring's mode holds its frequency and only
/// dies. Where a partial has sounded in its band for a second without sinking 30 dB below its crest, has swelled no
/// more than 2 dB above it since, has sunk 10 dB below it within the last second and has a crest half a decibel and
/// more below the one it had half a second to a second before, it beats as it dies, and what swells back up to the
/// crest is no more new than the crest was. A voice's partial does not hold a band for so long; what sounds over a hum
/// or a machine swells above the crest that it held, which is then no ring's; and a machine's partial, or a phone's
/// that trills, sinks now and then, but its crest holds where its level holds.
constexpr float deepest_beat = 1000;
constexpr std::size_t beating_blocks = 100;
const float crest_fall = share_per_block(4.0);
constexpr float beat_depth = 10;
constexpr float above_the_crest = 1.58F;
constexpr std::size_t crest_kept_blocks = 50;
constexpr float dying_crest = 0.9F;
/// A motor's partials, smeared over their bands as its speed wanders, beat as they hold the floor too, and a vowel said
/// over it would only swell to crests that the motor's partials reached before. So where partials that have held the
/// floor for a second (found as a ring's are, below, while a voice is under way too) are the multiples of one pitch,
/// no crest is remembered in their bands for the 4 s that a crest takes to fall, unless a ring's partials have sounded
/// there meanwhile.
constexpr std::size_t ring_kept_blocks = 400;
/// A bowl struck again while it still rings rises 10 to 15 dB out of its own ring, at the very partials it rang with,
/// and each of them would be new until the floor had learnt the louder ring, for most of a second; as it rings on, its
/// modes beat anew, from crests that the floor has not heard yet. A ring's partials are the modes of its body, which
/// bear no whole ratio to one another, where those of a hum, a buzz, a motor, a voice or one note are multiples of one
/// pitch, and two notes that alternate, as a siren's or a trill's do, are the multiples of two. A motor's speed wanders
/// a few hundredths, and the floor holds each of its partials where it swelled last: its highest stray further from the
/// multiples of its lowest than a ring's could, yet they are all near the multiples of the one pitch that fits them
/// best. A ring only dies between its blows, where a chord, a siren or a machine holds its level. So the ring's
/// partials are taken where partials have stood out in the lasting floor, 6 dB above the bands two away, for a second:
/// where at least three of them are no whole multiple of a lower one, and they are not all whole multiples of one
/// spacing (the lowest partial's, a half or a third of it, or the one that fits them best as multiples of the lowest),
/// to within a tenth of it (at least half a band, at most a band and a half), they are a ring's. While no talk is under
/// way, where what rises above the floor lies within three bands of the ring's partials, all of it but a fifth, and but
/// a quarter of the share that the other bands would hold by chance, and has risen twice above the floor at a third of
/// the partials or more while the ring's crests fell a tenth in each of the last two half seconds (or in the last
/// second after a blow), the ring only swells: the floors and crests of its bands rise at once to what they hold now.
/// Where it has so risen at three fifths of them and more, the ring is struck again: for the 80 ms that the blow takes
/// to fill the floor's window, the recent floor of every band rises with it, as the blow's edge spreads over them all.
/// A voice that begins over such a ring, at a pitch of its own, brings partials between the ring's; a word said over a
/// hum, a tune or a siren is over partials of one or two pitches.
constexpr std::size_t ring_roots = 3;
constexpr float inharmonic_share = 0.1F;
constexpr float least_inharmonic_bands = 0.5F;
constexpr float inharmonic_bands = 1.5F;
constexpr std::size_t pitches_tried = 3;
constexpr std::size_t ring_reach = 3;
constexpr float rise_in_the_ring_share = 0.8F;
constexpr double rise_above_chance_share = 0.75;
constexpr float swelled_share = 0.3F;
constexpr float struck_again_share = 0.6F;
/// A ring that was cut off, as a cymbal is by a hand, has ended: its partials are gone from the recent floor, 10 dB and
/// more below what the lasting floor still holds of them. What rises there within the next second, a word said after
/// it, rises out of the room, near the partials of a cymbal's dense ring though it may lie, and is no ring struck
/// again or swelling, even once its own onset has filled the recent floor.
constexpr double ring_ended_share = 10;
constexpr std::size_t dying_kept_blocks = 30;
constexpr std::size_t struck_remembered_blocks = 100;
constexpr std::size_t striking_blocks = Tonal_Floor::window / 40 + 2;
/// What the room holds in each band is learnt as a mean over about a second, while no voice is under way.
const float room_rise = share_per_block(1.0);
/// Below the band, a rumble's noise sinks 3 dB under its mean now and then; where it sinks further, it has stopped.
constexpr double room_still_share = 2;
/// The room is heard through only under a sound that holds three times as much power from the band's foot up as the
/// room's noise holds within the band.
constexpr double room_noise_most_share = 1.0 / 3;
/// A struck body rings from its blow on at the modes of its body, which bear no whole ratio to one another, where a
/// voice's partials are the multiples of its pitch and glide with it; until the floor has learnt them, for most of a
/// second, they are new, and a bowl's that beat swell back to be new again. A blow rises at once, 10 dB and more above
/// what sounded lately, in six bands and more, out of a room where no partial holds the lasting floor. The partials
/// that rose within 300 ms of it, as a gong's upper ones do while they swell, 10 dB above what their bands held before
/// it and 15 dB above the bands two away, as a struck body's stand out of a room, are its own where they are a ring's
/// once its first 40 ms have shown them: three and more that are no multiples of a lower one, and no more than two
/// thirds of them near the multiples of a spacing that the lowest two give (themselves, a half or a third of them,
/// fitted to the partials near their multiples, as a pitch read a little off is), or near those of the lowest two
/// together, as the two notes of a trill are. The bands of those partials, and those beside them to which their power
/// spreads, stay the ring's until none of them holds a partial any more. The room's noise rises so in six bands now
/// and then too, and strikes nothing: only a blow that struck a ring keeps what swells within its 300 ms as its own.
/// A voice that begins after the blow brings partials of its own, which are no ring's and lie between the ring's; a
/// blow struck on a ring that sounds still rises at the partials that it rang with.
constexpr float harmonic_share = 2.0F / 3;
constexpr float fitted_share = 0.25F;
constexpr std::size_t two_pitches_tried = 2;
constexpr float ring_clear_share = 31.6F;
constexpr float blow_rise_share = 10;
constexpr std::size_t blow_bands = 6;
constexpr std::size_t blow_heard_blocks = 4;
constexpr std::size_t blow_partials_blocks = 30;
constexpr std::size_t blow_forgotten_blocks = 100;
constexpr std::size_t blow_reach = 2;
/// A bowl's few modes leave most of a voice's partials clear of them. A gong's, a cymbal's or a low chord's many
/// partials, with the bands beside them, cover more than a third of a voice's: weighed against the ring's power, a word
/// said 5 dB under such a ring is held to a tenth of what is new of it. Over such a ring a voice is heard where it is
/// new both at its partials clear of the ring, against their own power, where they fill two partials' bands and more,
/// and at all of its partials, those near the ring's where they stand above what sounded there in the last half
/// second: a stroke struck on the ring again rises there too, but away from its modes it brings little new.
constexpr float least_clear_share = 2.0F / 3;
constexpr std::size_t least_clear_bands = 2 * (2 * Tonal_Floor::partial_reach + 1);
/// Struck again, the ring rises 10 dB at two fifths of its bands and more, where a word said over it rises so at a
/// quarter at most: between its partials it leaves the ring as it was. Until the stroke has filled the window and been
/// learnt, some 150 ms, only what is new away from the ring counts.
constexpr float restruck_share = 0.4F;
constexpr std::size_t restruck_blocks = 15;

/// Whether a partial lies near a multiple of this spacing, both in bands.
bool near_a_multiple(float partial, float spacing) {
    const float off = std::clamp(inharmonic_share * spacing, least_inharmonic_bands, inharmonic_bands);
    return std::abs(partial - spacing * std::round(partial / spacing)) <= off;
}

/// How many of the partials, in bands, lowest first, are no whole multiple of a lower one.
std::size_t roots_of(std::span<const float> partials) {
    std::size_t roots = 0;
    for (std::size_t i = 0; i < partials.size(); ++i) {
        const bool a_multiple =
            std::any_of(partials.begin(), partials.begin() + static_cast<std::ptrdiff_t>(i), [&](float lower) {
                const float times = std::round(partials[i] / lower);
                return times >= 2 && std::abs(partials[i] - times * lower) <= least_inharmonic_bands;
            });
        roots += a_multiple ? 0 : 1;
    }
    return roots;
}

/// What fell silent long ago is taken for nothing, before it becomes too small for the processor to be quick with.
constexpr float nothing = 1e-20F;

void learn(std::array<float, Tonal_Floor::bands>& floor, const std::array<float, Tonal_Floor::bands>& power,
           const std::array<float, Tonal_Floor::bands>& previous, float fall) {
    for_each_band<Tonal_Floor::bands>([&](std::size_t k, auto value, auto) {
        using Value = decltype(value);
        const Value learnt = load(value, &floor[k]), now = load(value, &power[k]), before = load(value, &previous[k]);
        const auto steady = (now <= still * before) & (before <= still * now);
        const Value rising = steady ? Value{} + steady_rise : Value{} + rise;
        const Value next = learnt + (now > learnt ? rising : Value{} + fall) * (now - learnt);
        store(next < nothing ? Value{} : next, &floor[k]);
    });
}

void forget_a_rush_that_stopped(std::array<float, Tonal_Floor::bands>& floor,
                                const std::array<float, Tonal_Floor::bands>& power) {
    const auto learnt = floor;
    const auto fallen = [&](std::size_t k) { return most_held_above * power[k] < learnt[k]; };
    const auto holds_a_partial = [&](std::size_t k) {
        return learnt[k] >= Tonal_Floor::partial_above_neighbours * std::min(learnt[k - Tonal_Floor::neighbourhood],
                                                                             learnt[k + Tonal_Floor::neighbourhood]);
    };
    for (std::size_t k = Tonal_Floor::neighbourhood + Tonal_Floor::partial_reach;
         k + Tonal_Floor::neighbourhood + Tonal_Floor::partial_reach < floor.size(); ++k) {
        if (holds_a_partial(k - 1) || holds_a_partial(k) || holds_a_partial(k + 1)) continue;
        bool all_fallen = true;
        for (std::size_t near = k - Tonal_Floor::neighbourhood; near <= k + Tonal_Floor::neighbourhood; ++near)
            all_fallen = all_fallen && fallen(near);
        if (all_fallen) floor[k] = most_held_above * power[k];
    }
}

template <std::size_t N>
std::array<float, N> hann_window() {
    std::array<float, N> window{};
    for (std::size_t i = 0; i < N; ++i) {
        window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * (static_cast<double>(i) + 0.5) / N));
    }
    return window;
}

/// The transform's tables, made once, then only read: it takes a copy of the work area, which it also writes into.
struct Transform_Tables {
    std::array<std::size_t, 16> work{};
    std::array<float, Tonal_Floor::window / 2> table{};

    Transform_Tables() {
        std::array<float, Tonal_Floor::window> nothing{};
        webrtc::WebRtc_rdft(nothing.size(), 1, nothing.data(), work.data(), table.data());
    }
};

} // namespace

void Tonal_Floor::take(std::span<const float> newest) {
    std::shift_left(m_sound.begin(), m_sound.end(), static_cast<std::ptrdiff_t>(newest.size()));
    std::ranges::copy(newest, m_sound.end() - static_cast<std::ptrdiff_t>(newest.size()));
}

void Tonal_Floor::hear_guess(std::span<const float> newest) {
    m_in_a_talk = true;
    if (m_guessed_samples == 0) m_heard_power = m_power;
    take(newest);
    m_guessed_samples = window;
    learn_from(m_heard_power);
}

void Tonal_Floor::hear(std::span<const float> newest, bool in_a_talk) {
    m_in_a_talk = in_a_talk;
    take(newest);
    m_guessed_samples -= std::min(m_guessed_samples, newest.size());

    static const auto hann = hann_window<window>();
    static Transform_Tables tables;
    std::array<float, window> spectrum;
    for (std::size_t i = 0; i < window; ++i) spectrum[i] = hann[i] * m_sound[i];
    auto work = tables.work;
    webrtc::WebRtc_rdft(window, 1, spectrum.data(), work.data(), tables.table.data());
    // The transform packs the real values of the lowest and highest bands into its first two.
    m_power[0] = spectrum[0] * spectrum[0];
    m_power[bands - 1] = spectrum[1] * spectrum[1];
    for (std::size_t k = 1; k + 1 < bands; ++k) {
        m_power[k] = spectrum[2 * k] * spectrum[2 * k] + spectrum[2 * k + 1] * spectrum[2 * k + 1];
    }
    hear_the_still_note();
    learn_from(m_guessed_samples == 0 ? m_power : m_heard_power);
    hear_a_whistle();
}

template <class Value, class Count>
auto Tonal_Floor::beats_at(std::size_t k, Value value, Count count) const {
    const Count most = Count{} + static_cast<std::int32_t>(beating_blocks);
    const Count beating = load(count, &m_beating[k]), since_sunk = load(count, &m_since_sunk[k]);
    const Count ring_left = load(count, &m_ring_left[k]), pitched_left = load(count, &m_pitched_left[k]);
    const Value crest = load(value, &m_crest[k]), crest_then = load(value, &m_crest_then[k]);
    return ((ring_left > 0) | (pitched_left == 0)) & (beating >= most) & (since_sunk < most) &
           (crest < dying_crest * crest_then);
}

void Tonal_Floor::hear_a_whistle() {
    std::array<float, bands> above{};
    const bool still_remembered = m_blocks_since_still < still_remembered_blocks && m_still_sounds;
    for_each_band<bands>([&](std::size_t k, auto value, auto count) {
        using Value = decltype(value);
        // Each std::max(a, b) as it is done: a < b ? b : a.
        const Value still = still_remembered ? load(value, &m_still[k]) : Value{};
        const Value beating = beats_at(k, value, count) ? load(value, &m_crest[k]) : Value{};
        const Value remembered = still < beating ? beating : still;
        const Value lasting = load(value, &m_lasting[k]);
        const Value risen = load(value, &m_power[k]) - standing_out * (lasting < remembered ? remembered : lasting);
        store(Value{} < risen ? risen : Value{}, &above[k]);
    });
    double new_anywhere = 0;
    for (const float risen : above) new_anywhere += risen;
    double in_one_partial = 0;
    for (std::size_t k = whistles_from; k + partial_reach < bands; ++k) {
        double here = 0;
        for (std::size_t near = k - partial_reach; near <= k + partial_reach; ++near) here += above[near];
        in_one_partial = std::max(in_one_partial, here);
    }
    m_new_in_one_high_partial = new_anywhere > 0 ? static_cast<float>(in_one_partial / new_anywhere) : 0.0F;
}

Tonal_Floor::Band_Share Tonal_Floor::share_below(double low_hertz, double high_hertz, float room_share) const {
    const auto band = [](double hertz) { return static_cast<std::size_t>(hertz * window / heard_rate + 0.5); };
    const std::size_t from = band(low_hertz), to = band(high_hertz);
    double above = 0, below = 0, new_below = 0;
    // A steady partial, as a motor's, is what sounds in the room, not its noise, and is never taken away.
    const auto room_partial = [&](std::size_t k) {
        return k >= neighbourhood && k + neighbourhood < bands &&
               m_room[k] >= partial_above_neighbours * std::min(m_room[k - neighbourhood], m_room[k + neighbourhood]);
    };
    // What lies below the band shows how loud the room still is: the noise that it held may have stopped.
    double under_now = 0, under_room = 0;
    for (std::size_t k = 1; k < from; ++k) {
        under_now += m_power[k];
        under_room += m_room[k];
    }
    const auto still_there =
        static_cast<float>(under_room > 0 ? std::min(1.0, room_still_share * under_now / under_room) : 0.0);
    for (std::size_t k = from; k < bands; ++k) above += m_power[k];
    std::array<float, bands> noise{};
    double noise_there = 0;
    for (std::size_t k = from; k <= to; ++k) {
        const bool in_a_partial = room_partial(k - 1) || room_partial(k) || room_partial(k + 1);
        noise[k] = in_a_partial ? 0.0F : still_there * m_room[k];
        noise_there += noise[k];
    }
    // A word said under a fan, or after a yawn that the room still seems to hold, is not far above that noise.
    const float taken = noise_there <= room_noise_most_share * above ? room_share : 0.0F;
    for (std::size_t k = from; k <= to; ++k) {
        const float room = taken * noise[k];
        below += std::max(0.0F, m_power[k] - room);
        new_below += std::max(0.0F, m_power[k] - std::max(new_partial_share * m_recent[k], room));
    }
    if (above <= 0) return {1, 1};
    return {static_cast<float>(below / above), static_cast<float>(new_below / above)};
}

void Tonal_Floor::learn_from(const std::array<float, bands>& power) {
    m_blocks_since_still = std::min(m_blocks_since_still + 1, still_remembered_blocks);
    const auto peaks = lasting_peaks();
    hear_the_rings_bands(peaks);
    hear_a_blow(power);
    hear_the_blows_partials(peaks);
    if (!m_in_a_talk) hear_a_ring_struck_again(power, peaks);
    hear_beats(power);
    auto& previous = m_previous[m_blocks_heard_all % m_previous.size()];
    learn(m_recent, power, previous, recent_fall);
    forget_a_rush_that_stopped(m_recent, power);
    learn(m_lasting, power, previous, lasting_fall);
    forget_a_sound_that_ended(power);
    forget_a_still_note_that_stopped(power);
    if (!m_in_a_talk) {
        for (std::size_t k = 0; k < bands; ++k) m_room[k] += room_rise * (power[k] - m_room[k]);
    }
    for (std::size_t k = 0; k < bands; ++k) {
        const bool fallen = lasting_fallen_share * power[k] < m_lasting[k];
        m_lasting_fallen[k] = fallen ? std::min<std::uint16_t>(m_lasting_fallen[k] + 1, lasting_forgotten_blocks) : 0;
        if (m_lasting_fallen[k] == lasting_forgotten_blocks) m_lasting[k] = power[k];
    }
    previous = power;
    ++m_blocks_heard_all;
    m_blocks_heard = std::min(m_blocks_heard + 1, settled_blocks);
}

void Tonal_Floor::forget_a_sound_that_ended(const std::array<float, bands>& power) {
    // Over each band and the two either side of it: the loudest, and the mean.
    static_assert(neighbourhood == 2);
    std::array<float, bands + 2 * neighbourhood> padded{};
    std::ranges::copy(power, padded.begin() + neighbourhood);
    std::array<float, bands + 2 * neighbourhood - 1> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) pairs[i] = std::max(padded[i], padded[i + 1]);
    std::array<float, bands> loudest{}, around{};
    for (std::size_t k = 0; k < bands; ++k) {
        loudest[k] = std::max({pairs[k], pairs[k + 2], padded[k + 4]});
        around[k] = padded[k] + padded[k + 1] + padded[k + 2] + padded[k + 3] + padded[k + 4];
    }
    for (std::size_t k = 0; k < neighbourhood; ++k) {
        around[k] /= static_cast<float>(neighbourhood + 1 + k);
        around[bands - 1 - k] /= static_cast<float>(neighbourhood + 1 + k);
    }
    for (std::size_t k = neighbourhood; k + neighbourhood < bands; ++k) around[k] /= 2 * neighbourhood + 1;
    // A ring's partial, struck again and again, sinks far below what the floor holds of it between its blows.
    const auto a_partial = [&](std::size_t k) {
        return k >= neighbourhood && k + neighbourhood < bands &&
               m_lasting[k] >=
                   partial_above_neighbours * std::max(m_lasting[k - neighbourhood], m_lasting[k + neighbourhood]);
    };
    for (std::size_t k = 0; k < bands; ++k) {
        auto& sounded = m_lasting_sounded[k];
        auto& paused = m_lasting_paused[k];
        if (most_held_above * loudest[k] >= m_lasting[k]) {
            sounded = around[k] > unlearnt_share * m_lasting[k]
                          ? 0
                          : std::min<std::uint16_t>(sounded + 1, ended_after_blocks);
            paused = 0;
            continue;
        }
        paused = std::min<std::uint16_t>(paused + 1, gone_blocks);
        if (paused < gone_blocks) continue;
        const bool in_a_partial = a_partial(k) || (k > 0 && a_partial(k - 1)) || a_partial(k + 1);
        if (sounded == ended_after_blocks && !in_a_partial) m_lasting[k] = around[k];
        sounded = 0;
    }
}

void Tonal_Floor::hear_beats(const std::array<float, bands>& power) {
    // Whether each band holds a partial of the recent floor, as a mask, one band further on, with none beyond either
    // end.
    std::array<std::int32_t, bands + 2> partial_at{};
    for (std::size_t k = neighbourhood; k + neighbourhood < bands; ++k) {
        const bool held = m_recent[k] >=
                          partial_above_neighbours * std::min(m_recent[k - neighbourhood], m_recent[k + neighbourhood]);
        partial_at[k + 1] = held ? -1 : 0;
    }
    if (m_blocks_heard_all % crest_kept_blocks == 0) {
        m_crest_before = m_crest_then;
        m_crest_then = m_crest_kept;
        m_crest_kept = m_crest;
    }
    for_each_band<bands>([&](std::size_t k, auto value, auto count) {
        using Value = decltype(value);
        using Count = decltype(count);
        const auto mask_at = [&](std::size_t at) { return load(count, &partial_at[at]); };
        const auto in_a_partial = mask_at(k) | mask_at(k + 1) | mask_at(k + 2);
        const Value now = load(value, &power[k]), crest = load(value, &m_crest[k]);
        const Count beating = load(count, &m_beating[k]), since_sunk = load(count, &m_since_sunk[k]);
        const Count most = Count{} + static_cast<std::int32_t>(beating_blocks);
        const auto rung = beating >= most;
        const auto afresh =
            none(in_a_partial) | (deepest_beat * now < crest) | (rung & (now > above_the_crest * crest));
        // As std::max(now, fallen) does it.
        const Value fallen = crest - crest_fall * crest;
        const Value kept = now < fallen ? fallen : now;
        store(afresh ? now : kept, &m_crest[k]);
        const Count counted = beating + 1, unsunk = since_sunk + 1;
        store(afresh ? Count{} : counted < most ? counted : most, &m_beating[k]);
        const auto sunk = beat_depth * now < kept;
        store(afresh ? most : sunk ? Count{} : unsunk < most ? unsunk : most, &m_since_sunk[k]);
    });
}

std::array<bool, Tonal_Floor::bands> Tonal_Floor::lasting_peaks() const {
    const auto stands_out = [&](std::size_t k) {
        return k >= neighbourhood && k + neighbourhood < bands && m_lasting[k] >= m_lasting[k - 1] &&
               m_lasting[k] >= m_lasting[k + 1] &&
               m_lasting[k] >=
                   partial_above_neighbours * std::min(m_lasting[k - neighbourhood], m_lasting[k + neighbourhood]);
    };
    std::array<bool, bands> peaks{};
    for (std::size_t k = 0; k < bands; ++k) peaks[k] = stands_out(k);
    return peaks;
}

void Tonal_Floor::hear_a_ring_struck_again(const std::array<float, bands>& power,
                                           const std::array<bool, bands>& peaks) {
    for (std::size_t k = 0; k < bands; ++k) {
        const bool held = peaks[k] || (k > 0 && peaks[k - 1]) || (k + 1 < bands && peaks[k + 1]);
        m_partial_blocks[k] =
            held ? static_cast<std::uint16_t>(std::min<std::size_t>(m_partial_blocks[k] + 1, beating_blocks)) : 0;
    }
    m_blocks_since_struck = std::min(m_blocks_since_struck + 1, struck_remembered_blocks);
    const bool striking = m_blocks_since_struck < striking_blocks;
    // While a blow fills the window, the ring is the one it rose out of.
    if (!striking) hear_the_rings_partials(peaks);
    if (!m_ring_heard || !m_ring_inharmonic) return;

    std::array<bool, bands> near{};
    std::size_t rose = 0;
    double crests = 0, crests_then = 0, crests_before = 0, ringing = 0, rung = 0;
    const auto partials = std::span(m_ring_partials).first(m_ring_partials_heard);
    for (const float partial : partials) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - std::min(centre, ring_reach); k <= std::min(centre + ring_reach, bands - 1); ++k)
            near[k] = true;
        double now = 0, before = 0;
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) {
            now += power[k];
            before += m_recent[k];
            rung += m_lasting[k];
            crests += m_crest[k];
            crests_then += m_crest_then[k];
            crests_before += m_crest_before[k];
        }
        rose += now >= standing_out * before ? 1 : 0;
        ringing += before;
    }
    m_blocks_since_dying = crests < dying_crest * crests_then && crests_then < dying_crest * crests_before
                               ? 0
                               : std::min(m_blocks_since_dying + 1, struck_remembered_blocks);
    const bool dying = m_blocks_since_dying <= dying_kept_blocks || m_blocks_since_struck < struck_remembered_blocks;
    double risen = 0, risen_in_the_ring = 0;
    for (std::size_t k = 0; k < bands; ++k) {
        const double above = std::max(0.0F, power[k] - standing_out * m_recent[k]);
        risen += above;
        if (near[k]) risen_in_the_ring += above;
    }
    const double covered = static_cast<double>(std::ranges::count(near, true)) / bands;
    const double in_the_ring =
        std::max<double>(rise_in_the_ring_share, covered + rise_above_chance_share * (1 - covered));
    const auto share_rose = static_cast<float>(rose) / static_cast<float>(partials.size());
    m_blocks_since_ended =
        ring_ended_share * ringing < rung ? 0 : std::min(m_blocks_since_ended + 1, struck_remembered_blocks);
    const bool ended = m_blocks_since_ended < struck_remembered_blocks;
    if (risen <= 0 || risen_in_the_ring < in_the_ring * risen ||
        (!striking && (ended || !dying || share_rose < swelled_share)))
        return;
    const bool struck = striking || share_rose >= struck_again_share;
    if (struck && !striking) m_blocks_since_struck = 0;
    for (std::size_t k = 0; k < bands; ++k) {
        if (power[k] <= m_recent[k] || (!struck && !near[k])) continue;
        m_recent[k] = power[k];
        if (!near[k]) continue;
        m_lasting[k] = std::max(m_lasting[k], power[k]);
        if (power[k] <= m_crest[k]) continue;
        const float lift = power[k] / m_crest[k];
        m_crest[k] = power[k];
        m_crest_kept[k] *= lift;
        m_crest_then[k] *= lift;
    }
}

Tonal_Floor::Held_Partials Tonal_Floor::held_partials(const std::array<bool, bands>& peaks,
                                                      const std::array<std::uint16_t, bands>& held_blocks,
                                                      std::size_t least_blocks) const {
    Held_Partials held;
    for (std::size_t k = neighbourhood; k + neighbourhood < bands; ++k) {
        if (!peaks[k] || held_blocks[k] < least_blocks) continue;
        const double sum = m_lasting[k - 1] + m_lasting[k] + m_lasting[k + 1];
        held.centres[held.heard++] =
            static_cast<float>(static_cast<double>(k) + (m_lasting[k + 1] - m_lasting[k - 1]) / std::max(sum, 1e-30));
    }
    if (held.heard < 2) return held;
    const auto partials = std::span(held.centres).first(held.heard);
    const std::size_t roots = roots_of(partials);
    const auto all_near_multiples_of = [&](float spacing) {
        return std::ranges::all_of(partials, [&](float partial) { return near_a_multiple(partial, spacing); });
    };
    // The spacing whose multiples fit them best, taken as multiples of the lowest.
    double times_heard = 0, times_squared = 0;
    for (const float partial : partials) {
        const double times = std::round(partial / partials[0]);
        times_heard += times * partial;
        times_squared += times * times;
    }
    bool of_one_pitch = all_near_multiples_of(static_cast<float>(times_heard / times_squared));
    for (std::size_t parts = 1; parts <= pitches_tried && !of_one_pitch; ++parts)
        of_one_pitch = all_near_multiples_of(partials[0] / static_cast<float>(parts));
    held.inharmonic = roots >= ring_roots && !of_one_pitch;
    held.of_one_pitch = of_one_pitch;
    return held;
}

void Tonal_Floor::hear_the_rings_partials(const std::array<bool, bands>& peaks) {
    const Held_Partials held = held_partials(peaks, m_partial_blocks, beating_blocks);
    m_ring_heard = held.heard >= 2;
    if (!m_ring_heard) return;
    m_ring_partials = held.centres;
    m_ring_partials_heard = held.heard;
    m_ring_inharmonic = held.inharmonic;
}

void Tonal_Floor::hear_the_rings_bands(const std::array<bool, bands>& peaks) {
    for (std::size_t k = 0; k < bands; ++k) {
        const bool held = peaks[k] || (k > 0 && peaks[k - 1]) || (k + 1 < bands && peaks[k + 1]);
        m_held_blocks[k] =
            held ? static_cast<std::uint16_t>(std::min<std::size_t>(m_held_blocks[k] + 1, beating_blocks)) : 0;
        m_ring_left[k] -= m_ring_left[k] > 0 ? 1 : 0;
        m_pitched_left[k] -= m_pitched_left[k] > 0 ? 1 : 0;
    }
    const Held_Partials held = held_partials(peaks, m_held_blocks, beating_blocks);
    if (held.heard < ring_roots || (!held.inharmonic && !held.of_one_pitch)) return;
    auto& left = held.inharmonic ? m_ring_left : m_pitched_left;
    for (const float partial : std::span(held.centres).first(held.heard)) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - std::min(centre, ring_reach); k <= std::min(centre + ring_reach, bands - 1); ++k)
            left[k] = ring_kept_blocks;
    }
}

void Tonal_Floor::hear_a_blow(const std::array<float, bands>& power) {
    const auto risen = std::ranges::count_if(std::views::iota(std::size_t{0}, bands),
                                             [&](std::size_t k) { return power[k] > blow_rise_share * m_recent[k]; });
    const bool rising = static_cast<std::size_t>(risen) >= blow_bands;
    const auto ring_bands = std::ranges::count(m_of_a_blow, true);
    const auto ring_risen = std::ranges::count_if(std::views::iota(std::size_t{0}, bands), [&](std::size_t k) {
        return m_of_a_blow[k] && power[k] > blow_rise_share * m_recent[k];
    });
    const bool struck_again = ring_bands > 0 && static_cast<float>(ring_risen) >= restruck_share * ring_bands;
    m_blocks_since_restruck = struck_again ? 0 : std::min(m_blocks_since_restruck + 1, blow_forgotten_blocks);
    const bool out_of_the_room = std::ranges::none_of(m_held_blocks, [](std::uint16_t held) { return held > 0; });
    const bool ringing = m_blow_rings && m_blocks_since_blow <= blow_partials_blocks;
    const bool struck = rising && !m_rising && !ringing && has_settled() && out_of_the_room;
    m_blocks_since_blow = struck ? 0 : std::min(m_blocks_since_blow + 1, blow_forgotten_blocks);
    if (struck) m_before_blow = m_recent;
    m_rising = rising;
}

namespace {

/// Whether partials, in bands, lowest first, are a ring's, as the blow's partials above tell.
bool ring_of(std::span<const float> partials) {
    if (roots_of(partials) < ring_roots) return false;
    for (std::size_t lowest = 0; lowest < 2; ++lowest) {
        for (std::size_t parts = 1; parts <= pitches_tried; ++parts) {
            // The spacing that fits best the partials near its multiples, as a pitch read a little off is.
            const float rough = partials[lowest] / static_cast<float>(parts);
            double times_heard = 0, times_squared = 0;
            for (const float partial : partials) {
                const double times = std::round(partial / rough);
                if (times < 1 || std::abs(partial - times * rough) > fitted_share * rough) continue;
                times_heard += times * partial;
                times_squared += times * times;
            }
            const auto spacing = static_cast<float>(times_heard / times_squared);
            const auto near =
                std::ranges::count_if(partials, [&](float partial) { return near_a_multiple(partial, spacing); });
            if (static_cast<float>(near) > harmonic_share * static_cast<float>(partials.size())) return false;
        }
    }
    // Two notes that alternate, as a trill's, are the multiples of two of their lowest partials.
    for (std::size_t one = 0; one < two_pitches_tried; ++one) {
        for (std::size_t other = one + 1; other < std::min(partials.size(), two_pitches_tried + 1); ++other) {
            const auto near = std::ranges::count_if(partials, [&](float partial) {
                return near_a_multiple(partial, partials[one]) || near_a_multiple(partial, partials[other]);
            });
            if (static_cast<float>(near) > harmonic_share * static_cast<float>(partials.size())) return false;
        }
    }
    return true;
}

} // namespace

bool Tonal_Floor::rings_clear(std::size_t k) const {
    return k >= neighbourhood && k + neighbourhood < bands &&
           m_lasting[k] >= ring_clear_share * std::min(m_lasting[k - neighbourhood], m_lasting[k + neighbourhood]);
}

void Tonal_Floor::hear_the_blows_partials(const std::array<bool, bands>& peaks) {
    for (std::size_t k = 0; k < bands; ++k) m_of_a_blow[k] = m_of_a_blow[k] && m_held_blocks[k] > 0;
    if (m_blocks_since_blow >= blow_heard_blocks && m_blocks_since_blow <= blow_partials_blocks) {
        // Of the partials held now, those that rose after the blow are its own, where they are a ring's.
        std::array<bool, bands> risen{};
        for (std::size_t k = 0; k < bands; ++k)
            risen[k] = peaks[k] && m_held_blocks[k] <= m_blocks_since_blow &&
                       m_power[k] > blow_rise_share * m_before_blow[k] && rings_clear(k);
        const Held_Partials held = held_partials(risen, m_held_blocks, 1);
        if (ring_of(std::span(held.centres).first(held.heard))) {
            for (std::size_t k = 0; k < bands; ++k)
                m_of_a_blow[k] = m_of_a_blow[k] || (m_held_blocks[k] > 0 && m_held_blocks[k] <= m_blocks_since_blow);
        }
    }
    std::array<bool, bands> of_a_blow{};
    for (std::size_t k = 0; k < bands; ++k) of_a_blow[k] = peaks[k] && m_of_a_blow[k] && rings_clear(k);
    const Held_Partials held = held_partials(of_a_blow, m_held_blocks, 1);
    m_blow_rings = ring_of(std::span(held.centres).first(held.heard));
}

Tonal_Floor::Off_The_Ring Tonal_Floor::novelty_off_the_blows_ring(float period) const {
    if (period <= 0) return {};
    const float spacing = static_cast<float>(window) / period;
    const auto near_the_ring = [&](std::size_t k) {
        for (std::size_t near = k - std::min(k, blow_reach); near <= std::min(k + blow_reach, bands - 1); ++near)
            if (m_of_a_blow[near]) return true;
        return false;
    };
    // Beside a ring, only a partial 6 dB above what sounded lately in its band counts, weighed against the ring's power
    // as well, since a period whose partials miss the ring may be read from it all the same; and nothing below the
    // rumble's bands counts: a voice's pitch has partials above them.
    double ring_power = 0, clear_power = 0, above_clear = 0, power = 0, above = 0;
    std::size_t partial_bands = 0, clear_bands = 0;
    for (std::size_t k = 0; k < bands; ++k) ring_power += m_of_a_blow[k] ? m_power[k] : 0.0F;
    for (float partial = spacing; partial + partial_reach + 1 < bands; partial += spacing) {
        const auto centre = static_cast<std::size_t>(std::lround(partial));
        for (std::size_t k = centre - partial_reach; k <= centre + partial_reach; ++k) {
            if (k < rumble_bands) continue;
            const bool clear = !near_the_ring(k);
            const float recent = std::max({m_recent[k], still_note_at(k), m_tune[k]});
            const float floor = clear ? recent : std::max(recent, m_lasting[k]);
            const float new_here = m_power[k] > new_partial_share * floor ? m_power[k] - standing_out * floor : 0.0F;
            ++partial_bands;
            power += m_power[k];
            above += new_here;
            if (!clear) continue;
            ++clear_bands;
            clear_power += m_power[k];
            above_clear += new_here;
        }
    }
    const auto share = [](double part, double whole) { return whole > 0 ? static_cast<float>(part / whole) : 0.0F; };
    const bool struck_again = m_blocks_since_restruck <= restruck_blocks;
    const bool dense =
        static_cast<float>(clear_bands) < least_clear_share * static_cast<float>(partial_bands) && !struck_again;
    const bool just_struck = struck_again || m_blocks_since_blow <= blow_partials_blocks;
    const float clear_alone = clear_bands >= least_clear_bands ? share(above_clear, clear_power) : 0.0F;
    return {share(above_clear, ring_power + clear_power), dense, std::min(clear_alone, share(above, power)),
            just_struck};
}

bool Tonal_Floor::beats(std::size_t k) const {
    return beats_at(k, 0.0F, std::int32_t{});
}

} // namespace com::zentravox::audio
