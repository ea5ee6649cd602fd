#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace com::zentravox::audio {

/// What has sounded steadily, band by band: the partials of a hum, a buzz, a dial tone or a whine, learnt within about
/// a second, or a third of one where they hold perfectly still. A voice's partials glide with its pitch and come and go
/// with its syllables, so they stand out above it.
class Tonal_Floor {
public:
    /// The sound is heard at 4 kHz, in 64 ms windows: bands of 15.6 Hz, narrow enough to part a 60 Hz hum's partials.
    static constexpr double heard_rate = 4000;
    static constexpr std::size_t window = 256;
    static constexpr std::size_t bands = window / 2 + 1;
    /// A partial's power spreads over its band and one either side, through the window.
    static constexpr std::size_t partial_reach = 1;
    /// A partial stands out of a floor 6 dB and more above the bands two away from it, which its power does not reach.
    static constexpr float partial_above_neighbours = 4;
    static constexpr std::size_t neighbourhood = 2;

    /// Takes the newest samples of the sound and learns from the last window of it; `in_a_talk` tells whether a voice
    /// is under way, or a new sound may begin.
    void hear(std::span<const float> newest, bool in_a_talk = false);
    /// Tells whether a rumble fills the band below the sounds heard.
    void hear_a_rumble(bool rumbles) { m_rumbles = rumbles; }

    /// Takes samples that stand for sound never heard, such as what a decoder invents for lost voice. Until they have
    /// left the window, it learns as though the last window heard whole had gone on: a guess teaches nothing, and
    /// where it meets what was heard, the seam is no change of the sound.
    void hear_guess(std::span<const float> newest);

    struct Novelty {
        float recent; ///< Above what has sounded lately: what fell silent a tenth of a second ago is forgotten.
        float recent_unbeaten; ///< The same, with none of the crests of a beating ring remembered.
        float lasting;         ///< Above what has sounded in the last half second, though it paused.
        /// Of what stands out above that, the share in the strongest single partial above 1 kHz, as where a whistle
        /// or a tone alone is new; or, where it is more, the same share of what stands out anywhere in the band.
        float in_one_high_partial;
    };

    /// Of the power at the partials of a sound with this period, in samples, the share that stands out above what has
    /// sounded steadily: near 1 for a voice, near 0 for a sound that has not changed for a second.
    Novelty novelty(float period) const;
    /// As `Novelty::recent_unbeaten`, over only the partials of this period that are no whole multiple of `every`:
    /// those that lie between the partials of a sound with a period `every` times shorter.
    float new_between(float period, std::size_t every) const;
    /// Of the bands, the share whose power stands out above what has sounded in the last half second: most of them
    /// where a noise starts, and fewer where a voice begins over one.
    float share_of_bands_new() const;
    /// Of the power that has sounded in the last half second, the share in the bands where the block stands out above
    /// it: most of it where a noise starts, whatever its colour, and little where a voice begins over a rumble, which
    /// goes on in its own low bands as it sounded.
    float share_of_lasting_power_new() const;
    /// Of the power in the bands between the partials of a sound with this period, in samples, the share that stands
    /// out above what has sounded in the last half second: near 0 where a voice begins over a noise, which goes on
    /// between its partials as it sounded, and near 1 where a noise begins. 0 where no band lies between them.
    float new_between_partials(float period) const;

    /// Of what stands out above what has sounded lately, the share that lies at the partials of a sound with this
    /// period, in samples: near 1 where only a note of that pitch is new, low where a voice sounds beside it.
    float share_new_at(float period) const;
    /// The share of what is new above what has sounded lately, at the partials of a sound with this period, in samples,
    /// counting only the bands that no partial of the tune that plays has sounded in.
    float novelty_off_the_tune(float period) const;

    /// Takes the partials of the last window for those of a note that holds still, as a beep's does: where the note
    /// sounds again within the next 7 s, its partials are no more new than what has sounded steadily.
    void remember_still_note();

    /// Gathers the partials of the last window at the whole multiples of its strongest, as a note's, among those of
    /// a sound that may prove to be a tune; remembers those gathered for the tune's, no more new than what has sounded
    /// steadily while the tune plays; or forgets those gathered. `forget_the_tune` forgets the tune's partials.
    void gather_partials();
    void remember_gathered_partials();
    void forget_gathered_partials();
    void forget_the_tune();
    /// Whether the strongest band of the last window lies at one of the three lowest partials of a sound with this
    /// period, in samples, as a note's does where its pitch was read truly.
    bool strongest_at_a_partial(float period) const;

    /// Of the power of the last window above one frequency, up to 2 kHz: the share that lies below another, and the
    /// share that is new there, 6 dB above what has sounded lately.
    struct Band_Share {
        float all;
        float new_there;
    };
    /// Where `room_share` is more than 0, only what rises above that many times the noise that the room holds, band by
    /// band, is counted below; the room's steady partials are counted, and so is all once that noise has stopped.
    Band_Share share_below(double low_hertz, double high_hertz, float room_share = 0) const;
    /// Whether it has heard for long enough to know what is steady.
    bool has_settled() const { return m_blocks_heard >= settled_blocks; }

    /// Whether partials that rose together with a blow still sound, and are a ring's: no whole multiples of one pitch.
    bool rings_since_a_blow() const { return m_blow_rings; }
    struct Off_The_Ring {
        /// As `Novelty::recent_unbeaten`, over only the partials of this period, in samples, that lie away from those
        /// of the ring that a blow struck, weighed against the ring's power as well.
        float clear = 0;
        /// Whether fewer than two thirds of those partials lie away from the ring's, as over a gong's or a cymbal's,
        /// and the ring has not just been struck again.
        bool dense = false;
        /// What is new of a voice over such a ring, or of a voiced syllable over any: the lesser of what is new at the
        /// partials away from it, against their own power, and at all of them, those near it against what sounded
        /// there in the last half second.
        float over_a_dense_ring = 0;
        /// Whether the ring was struck too lately for all that it rings with to be known: within 300 ms of its blow,
        /// or as long as a stroke on it takes to be learnt.
        bool just_struck = false;
    };
    Off_The_Ring novelty_off_the_blows_ring(float period) const;

private:
    static constexpr std::size_t settled_blocks = 100;
    static constexpr std::size_t still_remembered_blocks = 700;
    /// Below 150 Hz a room's rumble heaves by chance far above what it held lately, and above any note.
    static constexpr std::size_t rumble_bands = static_cast<std::size_t>(150 * window / heard_rate);
    /// The power of the note held still lately at this band, while that note sounds again, or 0.
    float still_note_at(std::size_t k) const {
        return m_blocks_since_still < still_remembered_blocks && m_still_sounds ? m_still[k] : 0.0F;
    }
    /// Hears whether the newest window sounds the note held still lately again.
    void hear_the_still_note();
    /// Learns the other partials of the note held still lately.
    void hear_the_still_notes_partials();
    /// Learns the lasting floor afresh at the partials of the note held still lately, while it does not sound.
    void forget_a_still_note_that_stopped(const std::array<float, bands>& power);
    /// A partial stands out where it has twice the power of what has sounded there steadily.
    static constexpr float standing_out = 2;
    /// The band of 1 kHz, above a voice's first formant.
    static constexpr std::size_t whistles_from = window / 4;

    void take(std::span<const float> newest);
    void learn_from(const std::array<float, bands>& power);
    void hear_beats(const std::array<float, bands>& power);
    /// Learns afresh the bands of the lasting floor where a sound that had sounded on has ended.
    void forget_a_sound_that_ended(const std::array<float, bands>& power);
    /// Learns how much of what stands out above the lasting floor anywhere in the band lies in one partial above 1 kHz.
    void hear_a_whistle();
    bool beats(std::size_t band) const;
    /// The same for the band alone, with a float and an int, or for four bands from it, with four of each.
    template <class Value, class Count>
    auto beats_at(std::size_t band, Value value, Count count) const;
    struct Held_Partials {
        std::array<float, bands> centres{}; ///< In bands, lowest first.
        std::size_t heard = 0;
        bool inharmonic = false; ///< Whether they are a ring's.
        bool of_one_pitch = false;
    };
    std::array<bool, bands> lasting_peaks() const;
    Held_Partials held_partials(const std::array<bool, bands>& peaks,
                                const std::array<std::uint16_t, bands>& held_blocks, std::size_t least_blocks) const;
    /// Learns whether a blow has just risen into the window: many bands at once 10 dB above what sounded there lately,
    /// out of a room where nothing rings.
    void hear_a_blow(const std::array<float, bands>& power);
    void hear_the_blows_partials(const std::array<bool, bands>& peaks);
    /// Whether the partial in this band stands 15 dB above the bands two away, as a struck body's ring does.
    bool rings_clear(std::size_t k) const;
    void hear_a_ring_struck_again(const std::array<float, bands>& power, const std::array<bool, bands>& peaks);
    void hear_the_rings_partials(const std::array<bool, bands>& peaks);
    void hear_the_rings_bands(const std::array<bool, bands>& peaks);

    std::array<float, window> m_sound{}; ///< Newest last.
    std::array<float, bands> m_power{};
    std::array<float, bands> m_heard_power{}; ///< Of the last window without a guess, once a guess has come.
    std::size_t m_guessed_samples = 0;        ///< How many more must be heard until the window holds no guess.
    std::array<float, bands> m_recent{};
    /// The power of the last blocks, one window's worth, oldest next to be replaced.
    std::array<std::array<float, bands>, window / 40 + 1> m_previous{};
    std::size_t m_blocks_heard_all = 0;
    std::array<float, bands> m_lasting{};
    std::array<float, bands> m_room{};   ///< What the room holds, learnt while no voice is under way.
    float m_new_in_one_high_partial = 0; ///< The share that `hear_a_whistle` learnt.
    /// For each band, how many blocks running it has lain far below the lasting floor, up to the most that counts.
    std::array<std::uint16_t, bands> m_lasting_fallen{};
    /// For each band, how many blocks running it and the bands either side have sounded within reach of its lasting
    /// floor, and for how many they have since lain far below it, each up to the most that counts.
    std::array<std::uint16_t, bands> m_lasting_sounded{};
    std::array<std::uint16_t, bands> m_lasting_paused{};
    std::array<float, bands> m_still{};    ///< The partials of the notes that held still lately.
    std::array<float, bands> m_gathered{}; ///< The loudest of each band since the partials were last forgotten.
    std::array<float, bands> m_tune{};     ///< The partials of the tune that plays, or none.
    std::size_t m_blocks_since_still = still_remembered_blocks;
    std::size_t m_still_strongest = 0; ///< The band of their strongest partial, above a rumble.
    /// The bands of their other partials, strongest first, and how many there are.
    std::array<std::size_t, 4> m_still_partials{};
    std::size_t m_still_partials_heard = 0;
    bool m_rumbles = false;
    bool m_still_sounds = false;    ///< Whether the newest window sounds that partial again.
    bool m_still_rings_on = false;  ///< Whether it sounds any of their partials.
    float m_still_there_before = 0; ///< What the window before held in its band.
    std::size_t m_blocks_heard = 0;
    std::array<float, bands> m_crest{};              ///< Of each band, the loudest a partial has swelled to lately.
    std::array<std::uint16_t, bands> m_beating{};    ///< How long it has sounded there without sinking far below it.
    std::array<std::uint16_t, bands> m_since_sunk{}; ///< How long since it last sank a beat's depth below its crest.
    std::array<float, bands> m_crest_kept{};         ///< The crests as they were up to half a second ago,
    std::array<float, bands> m_crest_then{};         ///< and half a second before that,
    std::array<float, bands> m_crest_before{};       ///< and half a second before that.
    bool m_in_a_talk = false;                        ///< Whether a voice is under way, as the detector last heard.
    /// For each band, how long a partial has stood out in the lasting floor there or in a band beside it.
    std::array<std::uint16_t, bands> m_partial_blocks{};
    std::array<float, bands>
        m_ring_partials{}; ///< In bands, those of the partials last heard for a second, lowest first.
    std::size_t m_ring_partials_heard = 0;
    bool m_ring_inharmonic = false; ///< Whether they were a ring's.
    bool m_ring_heard = false;      ///< Whether they sound still.
    /// The same as m_partial_blocks, counted while a voice is under way too, and for how much longer each band is taken
    /// for a ring's partial, or for one of partials of one pitch, by what they tell.
    std::array<std::uint16_t, bands> m_held_blocks{};
    std::array<std::uint16_t, bands> m_ring_left{};
    std::array<std::uint16_t, bands> m_pitched_left{};
    std::size_t m_blocks_since_struck = 100;
    std::size_t m_blocks_since_dying = 100;
    std::size_t m_blocks_since_ended = 100;    ///< Since the ring was last heard cut off.
    std::size_t m_blocks_since_blow = 100;     ///< Since a blow last rose into the window.
    std::size_t m_blocks_since_restruck = 100; ///< Since the blow's ring was last heard struck again.
    bool m_rising = false;                     ///< Whether the window was heard rising as a blow's does.
    std::array<float, bands> m_before_blow{};  ///< The recent floor as the blow rose.
    /// For each band, whether a partial of a ring that a blow struck has held there, or in a band beside it, ever since
    /// the blow; and whether those partials still sound as a ring.
    std::array<bool, bands> m_of_a_blow{};
    bool m_blow_rings = false;
};

} // namespace com::zentravox::audio
