/*
 * Runs small hand-computed buffers through the sample converters and compares every output value.
 * The convert helper works out the frame count and the output size from the two formats, so a case
 * lists only formats, input and expected output. The later tests cover refused formats, which
 * yield no converter and a log entry, and the silencing of channels that no input fills.
 */
#include "audio/format/sound_buffer_converter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "audio/format/samples.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::audio {
namespace {

using Octets = std::vector<std::uint8_t>;
using Shorts = std::vector<std::int16_t>;
using Floats = std::vector<float>;

template <class Output, class Input>
Output convert(int in_bits, int in_channels, int out_bits, int out_channels, const Input& input) {
    // Bytes of input over bytes per frame: 6 octets at 24 bits and 2 channels make 6 / (3 * 2) = 1
    // frame, which needs 1 * 2 * 16 / 8 / 2 = 2 shorts of output.
    const int frames = static_cast<int>(input.size() * sizeof input[0]) / (in_bits / 8 * in_channels);
    Output output(frames * out_channels * out_bits / 8 / sizeof(typename Output::value_type));
    // The result is used without a check, so only supported format pairs may come through here.
    SoundBufferConverter::getConverter(in_bits, in_channels, out_bits, out_channels)
        ->convert(input.data(), output.data(), frames);
    return output;
}

TEST(Sample_Converter, ConvertsEachWidthBothWays) {
    // Division by 256 rounds toward zero before 128 is added: -255 gives 128, where an arithmetic
    // shift would give 127.
    EXPECT_EQ(convert<Octets>(16, 1, 8, 1, Shorts{32767, 255, -255, 256, -256, -32768}),
              (Octets{255, 128, 128, 129, 127, 0}));
    EXPECT_EQ(convert<Shorts>(8, 3, 16, 3, Octets{0, 128, 255}), (Shorts{-32768, 0, 32512}));
    // 24-bit samples are little-endian, with a zero low byte added here and the low byte dropped
    // on the way back.
    EXPECT_EQ(convert<Octets>(16, 1, 24, 1, Shorts{0x1234, -1}), (Octets{0, 0x34, 0x12, 0, 0xFF, 0xFF}));
    EXPECT_EQ(convert<Shorts>(24, 2, 16, 2, Octets{0xFF, 0x34, 0x12, 0, 0x78, 0x56}), (Shorts{0x1234, 0x5678}));
    // The scale is 32767 both ways, so -32768 lands just beyond -1, and 0.99999 * 32767 = 32766.67
    // is cut to 32766.
    EXPECT_EQ(convert<Floats>(16, 1, 32, 1, Shorts{32767, -32768, 16384}), (Floats{1, -1.0000305F, 0.50001526F}));
    EXPECT_EQ(convert<Shorts>(32, 1, 16, 1, Floats{1, -1, 0.99999F}), (Shorts{32767, -32767, 32766}));
}

TEST(Sample_Converter, SaturatesFloatsAndSilencesNaN) {
    EXPECT_EQ(convert<Shorts>(32, 1, 16, 1, Floats{1.0001F, -1.5F, 1e30F, -INFINITY, NAN}),
              (Shorts{32767, -32768, 32767, -32768, 0}));
}

TEST(Sample_Converter, ChangesTheChannelCount) {
    // Mono goes to the first two channels; the third gets 128, which is silence at 8 bits.
    EXPECT_EQ(convert<Octets>(16, 1, 8, 3, Shorts{256, 512}), (Octets{129, 129, 128, 130, 130, 128}));
    // The mean rounds toward zero: -7 / 2 gives -3 and -1 / 2 gives 0.
    EXPECT_EQ(convert<Shorts>(16, 2, 16, 1, Shorts{-3, -4, 3, -4}), (Shorts{-3, 0}));
    EXPECT_EQ(convert<Shorts>(16, 2, 16, 4, Shorts{1, 2}), (Shorts{1, 2, 0, 0}));
    EXPECT_EQ(convert<Shorts>(16, 3, 16, 2, Shorts{1, 2, 3, 4, 5, 6}), (Shorts{1, 2, 4, 5}));
    // The octets stand for 1, 2 and 6 above the midpoint; their mean of 3, times 256, is 768.
    EXPECT_EQ(convert<Shorts>(8, 3, 16, 1, Octets{129, 130, 134}), (Shorts{768}));
}

TEST(Sample_Converter, RefusesOtherFormatsWithoutEndingTheProcess) {
    for (const auto& [in_bits, in_channels, out_bits, out_channels, check] : {
             std::tuple{8, 2, 24, 2, "in_bit_depth == 16 || out_bit_depth == 16"},
             std::tuple{20, 2, 16, 2, "in_bit_depth == 8"},
             std::tuple{16, 2, 20, 2, "out_bit_depth == 8"},
             std::tuple{16, 3, 32, 5, "in_channels == out_channels"},
             std::tuple{16, 0, 32, 0, "in_channels > 0"},
             std::tuple{16, 2, 16, 2, "in_channels != out_channels"},
         }) {
        // A fresh capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        const test::Log_Capture log;
        EXPECT_FALSE(SoundBufferConverter::getConverter(in_bits, in_channels, out_bits, out_channels));
        EXPECT_TRUE(log.contains(check)) << check;
    }
}

TEST(Fill_Channels, SilencesOnlyTheUnfilledChannelsAtTheWidthsZeroLevel) {
    Octets bytes(6, 1);
    // A set bit marks a filled channel, so channel 1 keeps its ones in both frames.
    fillChannels(bytes.data(), 2, 3, 0b010, 8);
    EXPECT_EQ(bytes, (Octets{128, 1, 128, 128, 1, 128}));
    // Channel 1 is now bytes 3 to 5, and signed 24-bit silence is 0.
    fillChannels(bytes.data(), 1, 2, 0b01, 24);
    EXPECT_EQ(bytes, (Octets{128, 1, 128, 0, 0, 0}));
}

} // namespace
} // namespace com::zentravox::audio
