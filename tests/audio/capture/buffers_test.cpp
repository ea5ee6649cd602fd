/*
 * Checks the sample-level parts of capture one by one: regrouping into chunks, channel selection
 * and number conversion, band splitting, and resampling. The buffer tests write with copy_from and
 * read back with copy_to, and expect exact values. Filtering alters single samples, so the tests
 * with tones compare amplitudes and levels within a tolerance instead.
 */
#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include <gmock/gmock.h>

#include "audio/capture/buffer_chunker.hpp"
#include "audio/dsp/audio_buffer.hpp"
#include "audio/dsp/speex_resampler.hpp"
#include "support/audio_signal.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::audio {
namespace {

using test::Samples;
using testing::ElementsAre;
using enum Sample_Layout;
using enum Output_Channels;

Samples content_of(Audio_Buffer& buffer, std::size_t size, Sample_Layout layout, Output_Channels channels) {
    // The -1 marks samples that copy_to did not write, as happens when the buffer has no content
    // yet.
    Samples samples(size, -1);
    buffer.copy_to(samples, layout, channels);
    return samples;
}

TEST(Chunker, KeepsOrderAndOnOverflowLosesTheOldestWithOneLogLine) {
    Samples ramp(100), out;
    std::iota(ramp.begin(), ramp.end(), 0);
    Buffer_Chunker chunker(10, 4, [&](auto chunk) {
        EXPECT_EQ(chunk.size(), 4u);
        out.insert(out.end(), chunk.begin(), chunk.end());
    });
    const test::Log_Capture log;
    // After the first three calls only 8 is left waiting. Twenty more samples make 21 where 10
    // fit, so the oldest 11, from 8 to 18, are lost; 19 to 26 leave as two chunks, and 27 and 28
    // wait.
    for (const auto& [from, count] : {std::pair(0, 5), {5, 2}, {7, 2}, {9, 20}}) {
        chunker.chunk(std::span(ramp).subspan(from, count));
    }
    EXPECT_THAT(out, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 19, 20, 21, 22, 23, 24, 25, 26));
    EXPECT_TRUE(log.contains("capture chunk buffer overflow: 11"));

    // The log is throttled by count: after the first overflow a thousand more stay silent, and the
    // next one is logged again.
    for (int loop = 0; loop < 1000; ++loop) chunker.chunk(ramp);
    EXPECT_EQ(log.records().size(), 1u);
    chunker.chunk(ramp);
    EXPECT_EQ(log.records().size(), 2u);
}

TEST(Audio_Buffer, SelectsChannelsAndPutsThemBackInPlace) {
    const Samples frames{10, 20, 30, 100, 200, 300};
    Audio_Buffer buffer(false);
    EXPECT_THAT(content_of(buffer, 1, planar, stored), ElementsAre(-1));
    // The mask picks the first and third of three channels. Stored, they lie one after the other;
    // expanded, they return to their places with silence between them.
    buffer.copy_from(frames, 3, interleaved, 0b101);
    EXPECT_THAT(content_of(buffer, 4, planar, stored), ElementsAre(10, 100, 30, 300));
    EXPECT_THAT(content_of(buffer, 6, interleaved, expanded), ElementsAre(10, 0, 30, 100, 0, 300));

    buffer.set_mono_downmix(true);
    // The two chosen channels are averaged, so 10 and 20 are stored as 15. Expanded, both get the
    // mono at 0.7 of its level: 150 gives 105.
    buffer.copy_from(frames, 3, interleaved, 0b011);
    EXPECT_THAT(content_of(buffer, 2, planar, stored), ElementsAre(15, 150));
    EXPECT_THAT(content_of(buffer, 6, interleaved, expanded), ElementsAre(10, 10, 0, 105, 105, 0));
}

TEST(Audio_Buffer, SaturatesAndRoundsAwayFromZero) {
    Audio_Buffer buffer(false);
    // Full scale is 32768, one more than the largest sample, so positive peaks are capped at
    // 32767. Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    buffer.copy_from(std::vector{2.0F, -2.0F, 2.5F / 32768, -2.5F / 32768}, 1, planar, all_channels);
    EXPECT_THAT(content_of(buffer, 4, planar, stored), ElementsAre(32767, -32768, 3, -3));
}

TEST(Audio_Buffer, ConvertsEachSampleOfARunAlikeWhateverTheRunsLengthAndTheSamplesPlaceInIt) {
    constexpr float inf = std::numeric_limits<float>::infinity(), tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<std::pair<float, std::int16_t>> cases{
        {2.0F, 32767},
        {-2.0F, -32768},
        {inf, 32767},
        {-inf, -32768},
        {1e30F, 32767},
        {1.0F, 32767},
        {-1.0F, -32768},
        {1.0000001F, 32767},
        {-0.0F, 0},
        {tiny, 0},
        {-tiny, 0},
        {2.5F / 32768, 3},
        {-2.5F / 32768, -3},
        {0.5F / 32768, 1},
        {-0.5F / 32768, -1},
        {0.4F / 32768, 0},
        {32767.4F / 32768, 32767},
        {-32767.6F / 32768, -32768},
        {1000.5F / 32768, 1001},
        {-1000.5F / 32768, -1001},
    };
    Audio_Buffer buffer(false);
    // Starting at each case in turn puts each value at each position of runs of up to 9 samples. A
    // conversion that handled a block of samples and its remainder differently would show here.
    for (std::size_t length = 0; length <= 9; ++length) {
        for (std::size_t first = 0; first < cases.size(); ++first) {
            std::vector<float> in, unit;
            Samples rounded;
            for (std::size_t i = 0; i < length; ++i) {
                const auto& [value, expected] = cases[(first + i) % cases.size()];
                in.push_back(value);
                // Read back as floats, the samples are limited to the range from -1 to 1 but not
                // rounded: 0.4 / 32768 survives here and becomes 0 only as an integer.
                unit.push_back(std::clamp(value, -1.0F, 1.0F));
                rounded.push_back(expected);
            }
            buffer.copy_from(in, 1, planar, all_channels);
            std::vector<float> floats(length);
            buffer.copy_to(std::span(floats), planar, stored);
            EXPECT_EQ(floats, unit) << length << " from " << first;
            EXPECT_EQ(content_of(buffer, length, planar, stored), rounded) << length << " from " << first;
        }
    }
}

TEST(Audio_Buffer, SilencingABandRemovesOnlyItsFrequencies) {
    Samples sound = test::tone(1000, 48000, 4800);
    std::ranges::transform(sound, test::tone(12000, 48000, 4800), sound.begin(), std::plus{});
    Audio_Buffer buffer(false);
    // Works in blocks of 480 samples, 10 ms at 48 kHz, and writes each result over its input.
    for (std::span rest(sound); !rest.empty(); rest = rest.subspan(480)) {
        buffer.copy_from(rest.first(480), 1, planar, all_channels);
        // The 480 split samples are three bands of 160, each 8 kHz wide. The middle one spans 8 to
        // 16 kHz and so holds the 12 kHz tone but not the one at 1 kHz.
        std::ranges::fill(buffer.samples_split().subspan(160, 160), 0);
        buffer.copy_to(rest.first(480), planar, stored);
    }
    EXPECT_NEAR(test::amplitude_at(sound, 1000, 48000), 10000, 700);
    EXPECT_LT(test::amplitude_at(sound, 12000, 48000), 500);
}

TEST(Splitting_Filter, TwoBandsJoinToTheSameTone) {
    Samples sound = test::tone(1000, 32000, 640), low(320), high(320);
    Splitting_Filter filter;
    filter.TwoBandsAnalysis(sound, low, high);
    // At 32 kHz each band is 8 kHz wide, so a tone of 1 kHz belongs almost wholly to the lower
    // one.
    EXPECT_GT(test::level_db(low), test::level_db(high) + 20);
    Samples joined(640);
    filter.TwoBandsSynthesis(low, high, joined);
    EXPECT_NEAR(test::amplitude_at(joined, 1000, 32000), 10000, 500);
}

TEST(Speex_Resampler, AsksForEnoughInputAndSilenceFlushesTheTail) {
    for (const auto& [from, to] : {std::pair(48000, 44100), {44100, 48000}, {48000, 8000}, {48000, 192000}}) {
        int error = 0;
        Speex_Resampler resampler(1, from, to, 3, error);
        // The longest request, 499 samples from 48000 to 8000, needs about 2994 of these 4000.
        const Samples sound = test::tone(1000, from, 4000);
        Samples out(500);
        for (std::uint32_t wanted = 400; wanted < 500; ++wanted) {
            // Both are limits on the way in and become the counts consumed and written, so they
            // are set anew for each request.
            std::uint32_t needed = 0, produced = wanted;
            speex_resampler_in_samples_for_out_samples(resampler, 0, wanted, &needed);
            EXPECT_NEAR(needed, 1.0 * wanted * from / to, 5);
            if (wanted < 499) resampler.process_int(0, sound.data(), &needed, out.data(), &produced);
            // The last request is fed silence. What the filter still holds of the tone comes out
            // first, hence the loud start.
            if (wanted == 499) speex_resampler_process_zeroes_int(resampler, 0, &needed, out.data(), &produced);
            ASSERT_EQ(produced, wanted) << from << " to " << to;
        }
        EXPECT_GT(test::rms(std::span(out).first(20)), 1000);
        // Stops at sample 498, the last that was written; `out` has one more.
        EXPECT_EQ(test::rms(std::span(out).subspan(400, 99)), 0);
    }
}

} // namespace
} // namespace com::zentravox::audio
