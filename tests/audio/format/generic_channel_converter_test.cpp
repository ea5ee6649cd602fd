#include "audio/format/generic_channel_converter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "audio/format/speaker_channel_info.hpp"

namespace com::zentravox::audio {
namespace {

using Frame = std::vector<std::int16_t>;
using enum GenericChannelConverter::ExpandMode;

/// Marks a channel that the converter must leave alone.
constexpr std::int16_t _ = 7777;

Frame twice(Frame frame) {
    const Frame copy = frame;
    frame.insert(frame.end(), copy.begin(), copy.end());
    return frame;
}

TEST(Channel_Converter, MapsEachPairOfLayouts) {
    const struct {
        std::uint32_t source, target;
        GenericChannelConverter::ExpandMode mode;
        Frame input, output;
        std::uint32_t fill_mask;
    } cases[]{
        {3, headphones_mask, Surround, {1, 2}, {1, 2}, 3},
        {~0U, ~0U, Default, Frame(32, 5), Frame(32, 5), ~0U},
        {mono_mask, 3, Default, {9}, {9, 9}, 3},
        {mono_mask, 0x3F, Center, {9}, {_, _, 9, _, _, _}, 4},
        {mono_mask, 0x3F, FrontLeftRight, {9}, {9, 9, _, _, _, _}, 3},
        {mono_mask, 0x33, Center, {9}, {9, 9, _, _}, 3},
        {mono_mask, 0x30000003, Default, {9}, {_, _, 9, 9}, 0xC},
        {mono_mask, 0x3F, Surround, {1001}, {400, 400, 400, 400, 400, 400}, 0x37},
        {mono_mask, 0x4, Surround, {30000}, {32767}, 1},
        {3, mono_mask, Default, {-3, 0}, {-1}, 1},
        {3, mono_mask, Default, {32767, 32767}, {32767}, 1},
        {3, 0x3F, Default, {1, 2}, {1, 2, _, _, _, _}, 3},
        {3, 0x3F, Surround, {100, -200}, {50, -100, _, _, 50, -100}, 0x33},
        {0x3F, mono_mask, Default, {10, 20, 30, 9999, 40, 50}, {30}, 1},
        {0x37, mono_mask, Default, {10, 20, 30, 40, 50}, {30}, 1},
        {0x8, mono_mask, Default, {9999}, {0}, 1},
        {0x3F, 3, Default, {30, 60, 90, 9999, 120, 150}, {80, 100}, 3},
        {0x63F, 0x3F, Default, {80, 160, 240, 320, 400, 480, 800, 1600}, {360, 720, 180, 240, 600, 960}, 0x3F},
        {0x3F, 0x33, Default, {100, 200, 1000, 9999, 300, 400}, {480, 560, 240, 320}, 0xF},
        {0x33, 0x3F, Default, {1, 2, 3, 4}, {1, 2, _, _, 3, 4}, 0x33},
        {0x60F, 0x3F, Default, {30000, -30000, 3, 4, 20000, -20000}, {32767, -32768, 3, 4, 10000, -10000}, 0x3F},
        {0x3F, 0x60F, Default, {30, 60, 90, 120, 300, 600}, {220, 440, 60, 80, _, _}, 0xF},
        {0x34, 0x808, Default, {1, 2, 3}, {0, _}, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << row.source << " to " << row.target);
        Frame output(2 * std::popcount(row.target), _);
        std::uint32_t fill_mask = 0;
        const auto converter = GenericChannelConverter::create(row.source, row.target, row.mode);
        ASSERT_TRUE(converter->convert(twice(row.input), output, fill_mask));
        EXPECT_EQ(output, twice(row.output));
        EXPECT_EQ(fill_mask, row.fill_mask);
    }
}

TEST(Channel_Converter, WritesNothingWhereItCannotConvert) {
    EXPECT_FALSE(GenericChannelConverter::create(0, 3, Default));
    EXPECT_FALSE(GenericChannelConverter::create(3, 0, Default));

    Frame output(3, _);
    std::uint32_t fill_mask = 99;
    const auto downmix = GenericChannelConverter::create(0x3F, 3, Default);
    EXPECT_FALSE(downmix->convert(Frame(12), output, fill_mask));
    EXPECT_EQ(fill_mask, 99U);
    EXPECT_TRUE(downmix->convert(Frame(5), output, fill_mask));

    const auto without_right_side = GenericChannelConverter::create(3, 0x5, Surround);
    EXPECT_FALSE(without_right_side->convert(Frame(2), output, fill_mask));
    EXPECT_EQ(fill_mask, 0U);
    EXPECT_EQ(output, Frame(3, _));
}

} // namespace
} // namespace com::zentravox::audio
