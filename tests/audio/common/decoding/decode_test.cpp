/*
 * Checks Decode and its helpers against the codec libraries themselves. A reference burst is made
 * by encoding a tone and decoding it directly with the library; the same frames then go through
 * the jitter buffer of Decode, and the periods that come out must match sample for sample. The
 * fixture feeds packets and pulls periods one at a time, keeping the last result so that its flags
 * can be checked after the samples. Loss, damage and lateness are tested by building the reference
 * with the same frame missing. Time moves only when a test advances the fixture's clock.
 */
#include "audio/common/decode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "audio/common/fades.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"
#include "support/voice_packets.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using testing::Each;
using testing::ElementsAre;

constexpr std::size_t burst_frames = 12;

/// A talk burst as a codec library makes it, and as the same library plays it.
struct Burst {
    std::vector<Bytes> frames;
    std::vector<Samples> periods;
};

// Gives each channel its own pitch, 330 Hz for the first and 660 Hz for the second, so that
// swapped or mixed channels would not pass as equal.
Samples sound_for(CodecType codec) {
    const auto format = audio::codec_formats[codec];
    std::vector<Samples> channels;
    for (int i = 1; i <= format.channels; ++i) {
        channels.push_back(tone(330 * i, format.sample_rate, burst_frames * format.frames()));
    }
    return interleave(channels);
}

/// @param lost  The frame that the decoder never gets.
Burst opus_burst(CodecType codec = CODEC_OPUS_VOICE, std::size_t lost = burst_frames) {
    const int channels = audio::codec_formats[codec].channels;
    Burst burst{opus_frames(sound_for(codec), channels)};
    const audio::Opus_Decoder_Handle decoder{opus_decoder_create(48000, channels, nullptr)};
    for (const Bytes& frame : burst.frames) {
        // The number of periods so far is the index of the current frame. A null pointer makes
        // Opus conceal the gap, and the frames after it are decoded from the state this leaves, so
        // the reference also holds the after-effects of the loss.
        const auto* data = burst.periods.size() == lost ? nullptr : frame.data();
        Samples& period = burst.periods.emplace_back(960 * channels);
        EXPECT_EQ(opus_decode(decoder.get(), data, static_cast<int>(frame.size()), period.data(), 960, 0), 960);
    }
    return burst;
}

Burst speex_burst(CodecType codec, spx_int32_t quality = 8) {
    // The codec number is passed on as the Speex mode id, so the Speex codecs must keep the values
    // 0 to 2 in the library's order: narrowband, wideband, ultra-wideband.
    const audio::Speex_Encoder_Handle encoder{speex_encoder_init(speex_lib_get_mode(codec))};
    const audio::Speex_Decoder_Handle decoder{speex_decoder_init(speex_lib_get_mode(codec))};
    speex_encoder_ctl(encoder.get(), SPEEX_SET_QUALITY, &quality);
    audio::Speex_Bits bits;
    Samples sound = sound_for(codec);
    const std::size_t length = sound.size() / burst_frames;
    Burst burst;
    for (std::size_t i = 0; i < burst_frames; ++i) {
        std::array<char, 200> frame{};
        speex_bits_reset(bits.get());
        speex_encode_int(encoder.get(), &sound[i * length], bits.get());
        const int size = speex_bits_write(bits.get(), frame.data(), frame.size());
        burst.frames.emplace_back(frame.begin(), frame.begin() + size);
        // The decoder reads the packed bytes back instead of the encoder's bits, so it sees just
        // what a receiver would get, padding included.
        speex_bits_read_from(bits.get(), frame.data(), size);
        speex_decode_int(decoder.get(), bits.get(), burst.periods.emplace_back(length).data());
    }
    return burst;
}

Burst celt_burst() {
    constexpr int size = 120;
    const audio::Celt_Encoder_Handle encoder{opus_custom_encoder_create(audio::celt_mode(), 1, nullptr)};
    const audio::Celt_Decoder_Handle decoder{opus_custom_decoder_create(audio::celt_mode(), 1, nullptr)};
    const Samples sound = sound_for(CODEC_CELT_MONO);
    Burst burst;
    for (std::size_t i = 0; i < burst_frames; ++i) {
        Bytes& frame = burst.frames.emplace_back(size);
        Samples& period = burst.periods.emplace_back(960);
        // The encoder has to fill the whole buffer: a frame is 120 bytes whatever the sound.
        EXPECT_EQ(opus_custom_encode(encoder.get(), &sound[i * 960], 960, frame.data(), size), size);
        EXPECT_EQ(opus_custom_decode(decoder.get(), frame.data(), size, period.data(), 960), 960);
    }
    return burst;
}

// Relies on the order of the codec numbers: Speex below CODEC_CELT_MONO, Opus above it.
Burst burst_of(CodecType codec) {
    if (codec == CODEC_CELT_MONO) return celt_burst();
    return codec < CODEC_CELT_MONO ? speex_burst(codec) : opus_burst(codec);
}

class Talker_Decoder : public testing::Test {
protected:
    // The id is cut to 16 bits here, so tests can count on past 65535: 65537 is sent as 1.
    bool feed(unsigned id, Byte_View data, unsigned codec = CODEC_OPUS_VOICE, unsigned frames = 1) {
        return decoder.decodeSoundStream(received_voice({.data = data,
                                                         .voice_packet_id = static_cast<std::uint16_t>(id),
                                                         .codec = static_cast<std::uint8_t>(codec),
                                                         .frames = frames}));
    }

    Samples pull() {
        // Two is the most channels wanted, not the number returned; a mono codec still gives one.
        last = decoder.getDecodedData(2);
        return {last.samples.begin(), last.samples.end()};
    }

    // Skips the first period because it is faded in and differs from the reference. The last one
    // is compared unfaded, so this suits only bursts fed without an end packet.
    void expect_played_after_the_first(const Burst& burst) {
        pull();
        for (std::size_t i = 1; i < burst.periods.size(); ++i) EXPECT_EQ(pull(), burst.periods[i]) << "period " << i;
    }

    // Declared before decoder, which is constructed with it.
    Manual_Clock clock;
    Decode decoder{CODEC_OPUS_VOICE, false, true, clock};
    Decoded_Period last;
};

class Every_Codec : public Talker_Decoder, public testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(, Every_Codec, testing::Range(0, 6));

TEST_P(Every_Codec, plays_a_burst_as_its_library_does_with_the_edges_faded) {
    const auto codec = static_cast<CodecType>(GetParam());
    Burst burst = burst_of(codec);
    for (unsigned i = 0; i < burst_frames; ++i) feed(100 + i, burst.frames[i], codec);
    // An empty packet marks the end of the burst. It is queued before the last frame is pulled, so
    // that period is already faded out when it is played.
    feed(100 + burst_frames, {}, codec);

    audio::crossFadeBegin(burst.periods.front(), audio::codec_formats[codec]);
    audio::crossFadeEnd(burst.periods.back(), audio::codec_formats[codec]);
    for (const Samples& period : burst.periods) {
        EXPECT_EQ(pull(), period);
        EXPECT_EQ(last.sample_rate, audio::codec_formats[codec].sample_rate);
        EXPECT_FALSE(last.interpolated || last.endOfTransmission);
    }
    EXPECT_THAT(pull(), Each(0));
    EXPECT_TRUE(last.endOfTransmission && last.jitterEmpty);
}

TEST_P(Every_Codec, conceals_a_lost_frame) {
    const Burst burst = burst_of(static_cast<CodecType>(GetParam()));
    // Frame 5 is left out, and frame 6 is there to show that the talker goes on. Five pulls play
    // frames 0 to 4, and the sixth falls into the gap.
    for (const unsigned i : {0, 1, 2, 3, 4, 6}) feed(i, burst.frames[i], GetParam());
    for (int i = 0; i < 5; ++i) pull();
    // Concealment has to carry the sound on; plain silence would have an RMS of 0.
    EXPECT_GT(rms(pull()), 1000);
    EXPECT_TRUE(last.interpolated);
    EXPECT_EQ(decoder.statistics().unrequested_interpolations, 1U);
}

TEST(Fades, follow_a_raised_cosine_over_the_first_or_last_frames) {
    Samples mono(960, -32768);
    audio::crossFadeBegin(mono, audio::codec_formats[CODEC_OPUS_VOICE]);
    // The values fit a gain of sin²(π(i+1)/961) at index i. At index 9 that is about 0.00107, and
    // times -32768 it rounds to -35. From index 479 on, the gain rounds to 1.
    EXPECT_THAT(Sample_View(mono).first(10), ElementsAre(0, -1, -3, -6, -9, -13, -17, -22, -28, -35));
    EXPECT_THAT(Sample_View(mono).subspan(475, 6), ElementsAre(-32761, -32764, -32766, -32767, -32768, -32768));

    Samples stereo(1920, -32768);
    audio::crossFadeEnd(stereo, audio::codec_formats[CODEC_OPUS_MUSIC]);
    // The fade at the end is the one at the beginning mirrored, with the same gain for both
    // channels of a frame.
    EXPECT_EQ(channel_of(stereo, 0, 2), Samples(mono.rbegin(), mono.rend()));
    EXPECT_EQ(channel_of(stereo, 1, 2), channel_of(stereo, 0, 2));

    Samples narrow(160, -32768);
    audio::crossFadeBegin(narrow, audio::codec_formats[CODEC_SPEEX_NARROWBAND]);
    // At 8 kHz the fade takes every sixth step of the 48 kHz curve, so it lasts 10 ms at both
    // rates.
    for (int i = 0; i < 160; ++i) EXPECT_EQ(narrow[i], mono[i * 6]);
}

TEST_F(Talker_Decoder, reordering_across_the_wrap_of_the_ids_changes_nothing) {
    const Burst burst = opus_burst();
    // The wrap falls between i = 3 (id 65535) and i = 4 (id 0). Frame 1 comes before frame 0, so
    // the buffer must also take a frame older than the first one it got.
    for (const unsigned i : {1, 0, 5, 2, 4, 3, 7, 6, 8, 11, 9, 10}) feed(65532 + i, burst.frames[i]);
    expect_played_after_the_first(burst);
    EXPECT_EQ(decoder.statistics().unrequested_interpolations, 0U);
}

TEST_F(Talker_Decoder, a_packet_of_several_frames_is_cut_up_even_across_the_wrap) {
    const Burst burst = speex_burst(CODEC_SPEEX_WIDEBAND);
    for (unsigned first = 0; first < burst_frames; first += 3) {
        Bytes data;
        for (unsigned i = first; i < first + 3; ++i) Byte_Writer(data).bytes(burst.frames[i]);
        // A packet carries the id of its first frame and the others count on from it: the first
        // packet covers 65535, 0 and 1, and the next one starts at 2.
        feed(65535 + first, data, CODEC_SPEEX_WIDEBAND, 3);
    }
    EXPECT_EQ(decoder.getUnitsInJitter(), 12 * 60);
    expect_played_after_the_first(burst);
}

TEST_F(Talker_Decoder, a_damaged_frame_is_concealed_like_a_lost_one) {
    // The reference is built with frame 5 lost, so the periods after the damaged frame must match
    // too: the bad bytes may not disturb the decoder's state in any other way than a loss does.
    Burst burst = opus_burst(CODEC_OPUS_VOICE, 5);
    burst.frames[5] = {0xFF, 0xFF};
    for (unsigned i = 0; i < burst_frames; ++i) feed(i, burst.frames[i]);
    expect_played_after_the_first(burst);
    EXPECT_EQ(decoder.statistics().unrequested_interpolations, 1U);
}

TEST_F(Talker_Decoder, a_speex_frame_that_holds_no_sound_does_not_replay_old_memory) {
    const Bytes end_of_stream{0x78};
    feed(0, end_of_stream, CODEC_SPEEX_NARROWBAND);
    // A frame can be accepted and still yield no samples. The period must then be zeros and count
    // as interpolated, not show what the buffer held before.
    EXPECT_THAT(pull(), Each(0));
    EXPECT_TRUE(last.interpolated);
}

TEST_F(Talker_Decoder, damaged_speex_frames_put_nothing_on_standard_error) {
    // The default seed is fixed, so each run tests the same frames.
    std::mt19937 random;
    testing::internal::CaptureStderr();
    for (unsigned i = 0; i < 3000; ++i) {
        Bytes frame(1 + random() % 120);
        std::ranges::generate(frame, random);
        // Goes through the three Speex codecs, 1000 frames each. The pull in each round makes the
        // decoder work on the frame at once.
        feed(i, frame, i / 1000);
        pull();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Talker_Decoder, leaping_ids_put_nothing_on_standard_error) {
    const Bytes quiet_frame{0};
    std::mt19937 random;
    testing::internal::CaptureStderr();
    for (unsigned i = 0, id = 0; i < 40000; ++i) {
        // About one packet in 50 leaps, at first by -2000 to 1999 and later by up to half the id
        // range either way. A step back wraps in unsigned arithmetic and comes out right once the
        // id is cut to 16 bits.
        const unsigned leap = i < 20000 ? 4000 : 65536;
        id += random() % 50 == 0 ? random() % leap - leap / 2 : 1;
        feed(id, quiet_frame, CODEC_SPEEX_NARROWBAND);
        pull();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Speex_Modes, of_every_quality_are_accepted_by_every_decoder) {
    for (const CodecType codec : {CODEC_SPEEX_NARROWBAND, CODEC_SPEEX_WIDEBAND, CODEC_SPEEX_ULTRAWIDEBAND}) {
        for (int quality = 0; quality <= 10; ++quality) {
            const Burst burst = speex_burst(codec, quality);
            // Each stream is also given to decoders of the other bandwidths. The period is sized
            // for the decoder, not for the stream, and a fresh decoder keeps one combination from
            // affecting the next.
            for (const auto& format : std::span(audio::codec_formats).first(CODEC_CELT_MONO)) {
                Samples period(format.samples());
                EXPECT_TRUE(audio::Frame_Decoder::create(format, true)->decode(burst.frames[3], period))
                    << codec << " at quality " << quality << " as " << format.sample_rate;
            }
        }
    }
}

TEST_F(Talker_Decoder, a_late_frame_is_not_played) {
    const Burst burst = opus_burst(CODEC_OPUS_VOICE, 2);
    for (unsigned i = 0; i < burst_frames; ++i) {
        if (i != 2) feed(i, burst.frames[i]);
    }
    for (int i = 0; i < 6; ++i) pull();
    // The place of frame 2 has been concealed and passed by now. The rest must equal a reference
    // that never had the frame, so it may neither be played nor change the codec's state.
    feed(2, burst.frames[2]);
    for (unsigned i = 6; i < burst_frames; ++i) EXPECT_EQ(pull(), burst.periods[i]) << i;
}

TEST_F(Talker_Decoder, is_silent_but_not_empty_before_its_first_frame) {
    EXPECT_EQ(pull(), Samples(960));
    // A talker that has not begun is told apart from one that is played out: notStarted is set
    // while jitterEmpty stays false.
    EXPECT_TRUE(last.interpolated && last.notStarted);
    EXPECT_FALSE(last.jitterEmpty);
}

TEST_F(Talker_Decoder, an_unknown_codec_plays_silence_in_the_last_format_and_can_end) {
    const Log_Capture log;
    const Burst burst = speex_burst(CODEC_SPEEX_WIDEBAND);
    feed(0, burst.frames[0], CODEC_SPEEX_WIDEBAND);
    // Seven packets alternate between the codec numbers 7 and 6. They yield two log records in
    // total, so the message is not repeated for each packet.
    for (unsigned i = 1; i < 8; ++i) feed(i, burst.frames[i], 6 + i % 2);
    pull();
    // 320 samples are one wideband period, the last format known. The nine pulls go past the seven
    // bad frames, which are used up like others and let the buffer run empty.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(pull(), Samples(320));
    EXPECT_TRUE(last.jitterEmpty);
    EXPECT_EQ(log.records().size(), 2U);
    EXPECT_TRUE(log.contains("Invalid codec encountered"));
}

TEST_F(Talker_Decoder, plays_music_in_mono_when_asked_to) {
    feed(0, opus_burst(CODEC_OPUS_MUSIC).frames[0], CODEC_OPUS_MUSIC);
    const Decoded_Period period = decoder.getDecodedData(1);
    EXPECT_EQ(period.channels, 1);
    EXPECT_EQ(period.samples.size(), 960U);
}

TEST_F(Talker_Decoder, changes_its_delay_only_while_the_talker_is_quiet) {
    /// The insertions and the drops, when each frame comes that many periods before it is due.
    const auto changes = [&](double amplitude, std::size_t early) {
        Decode subject(CODEC_OPUS_VOICE, false, true, clock);
        const auto frames = opus_frames(tone(330, 48000, 960 * 60, amplitude));
        for (std::uint16_t i = 0; i < frames.size(); ++i) {
            subject.decodeSoundStream(received_voice({frames[i], i, CODEC_OPUS_VOICE}));
            // Pulling starts after early frames have been fed and then keeps pace, so that many
            // frames stay in reserve. With silence, no reserve leads to insertions and eight
            // frames to drops; with a loud tone the delay is left alone.
            if (i >= early) subject.getDecodedData(1);
        }
        return std::pair(subject.statistics().requested_interpolations > 0, subject.statistics().requested_drops > 0);
    };
    EXPECT_EQ(changes(10000, 0), std::pair(false, false));
    EXPECT_EQ(changes(10000, 8), std::pair(false, false));
    EXPECT_EQ(changes(0, 0), std::pair(true, false));
    EXPECT_EQ(changes(0, 8), std::pair(false, true));
}

TEST_F(Talker_Decoder, once_ended_it_holds_nothing_and_is_silent) {
    feed(0, opus_burst().frames[3]);
    decoder.setEndOfTransmission();
    // Ending throws away the queued frame at once instead of playing it out.
    EXPECT_EQ(decoder.getUnitsInJitter(), 0);
    EXPECT_THAT(pull(), Each(0));
    EXPECT_TRUE(last.interpolated && last.jitterEmpty && last.endOfTransmission);
}

TEST_F(Talker_Decoder, goes_stale_five_seconds_after_the_last_pull) {
    const Log_Capture log;
    const Bytes frame = opus_burst().frames[0];
    clock.advance(4999ms);
    EXPECT_TRUE(feed(0, frame));
    pull();
    clock.advance(4999ms);
    // Feeding does not restart the timer, only the pull did. So 4999 ms after the pull is still
    // accepted and 5000 ms is stale.
    EXPECT_TRUE(feed(1, frame));
    clock.advance(1ms);
    EXPECT_FALSE(feed(2, frame));
    EXPECT_FALSE(feed(3, frame));
    // The decoder stays ended, and the second refused packet adds no further record.
    EXPECT_EQ(log.records().size(), 1U);
    EXPECT_TRUE(log.contains("Stale Decoder detected, terminating it. Was ever active = 1"));
}

TEST(Narrowband_Decoder, decodes_opus_and_speex_at_8_khz) {
    for (const CodecType codec : {CODEC_SPEEX_ULTRAWIDEBAND, CODEC_OPUS_VOICE}) {
        // The second argument asks for narrowband output: a period is 160 samples, 20 ms at 8 kHz,
        // whatever rate the codec has.
        Decode decoder(codec, true, true);
        const Burst burst = burst_of(codec);
        Decoded_Period period;
        for (std::uint16_t i = 0; i < burst_frames; ++i) {
            decoder.decodeSoundStream(received_voice({burst.frames[i], i, static_cast<std::uint8_t>(codec)}));
            period = decoder.getDecodedData(1);
        }
        EXPECT_EQ(period.samples.size(), 160U);
        // Sample count alone would not reveal a wrong rate; the tone must still be near the 330 Hz
        // of sound_for. The last of the twelve periods is measured, when the codec has settled.
        EXPECT_NEAR(pitch(period.samples, 8000), 330, 20);
    }
}

} // namespace
} // namespace com::zentravox::test
