/*
 * Renders small trees of sound channels into a buffer and checks the mixed samples, the mask of
 * filled speakers, volume ramps, placement in space and comfort noise. Leaves write constant
 * values, so each expected sample can be worked out by hand. A call of render makes one pass over
 * the tree and then updates its state, which is when scheduled changes take hold. The placement
 * tests reuse this with a single source and turn its samples back into gains.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <list>

#include "audio/playback/mix/comfort_noise.hpp"
#include "audio/playback/mix/sound_channel_mixer.hpp"
#include "support/audio_signal.hpp"

namespace com::zentravox::audio {
namespace {

using test::Samples;
using testing::Each;
using testing::ElementsAre;

// Fills the buffer before each pass, so a channel the mixer skipped can be told from one it set to
// zero.
constexpr std::int16_t untouched = 77;
constexpr std::uint32_t left = 0b01;
constexpr std::uint32_t right = 0b10;
constexpr std::uint32_t both = 0b11;

class Mix_Tree : public testing::Test {
protected:
    /// It writes every channel, so that a mixer which ignores the fill mask is found out.
    GenericComplexSoundChannelContent& add_leaf(std::int16_t value, std::uint32_t fills = both) {
        auto& leaf = leaves.emplace_back([=](Sound_Block& out, const Render_Pass&) {
            std::ranges::fill(out.samples, value);
            // Cut to the speakers of the current layout, so that a leaf made for stereo claims no
            // second channel in mono.
            out.fill_mask = fills & full_fill_mask(out.channels());
        });
        leaf.setActive(true);
        mixer.addSoundChannel(leaf);
        return leaf;
    }

    Samples render(int frames = 1, bool clear_unfilled = false) {
        Samples samples(frames * layout.channels(), untouched);
        Sound_Block block{samples, layout};
        mixer.renderTo(block, {&listener}, clear_unfilled);
        // Belongs after the pass: a scheduled deactivation takes effect here, so the sound of the
        // current pass is still complete.
        mixer.updateState();
        fill_mask = block.fill_mask;
        return samples;
    }

    SpeakerChannelInfo layout{stereo_mask};
    SoundRender3DInfo listener;
    // A list keeps its elements in place. The mixer and the tests hold references to leaves while
    // more are added, in one test even from inside a hook.
    std::list<GenericComplexSoundChannelContent> leaves;
    GenericSoundChannelMixer mixer{GenericSoundChannelMixer::Activity::always_active};
    std::uint32_t fill_mask = 0;
};

TEST_F(Mix_Tree, writes_only_the_channels_that_a_child_filled) {
    EXPECT_THAT(render(), Each(untouched));
    EXPECT_THAT(render(1, true), Each(0));
    EXPECT_EQ(fill_mask, 0U);

    add_leaf(100, right);
    add_leaf(20, right);
    EXPECT_THAT(render(), ElementsAre(untouched, 120));
    EXPECT_THAT(render(1, true), ElementsAre(0, 120));
    EXPECT_EQ(fill_mask, right);

    add_leaf(3, left);
    EXPECT_THAT(render(2), ElementsAre(3, 120, 3, 120));
    EXPECT_EQ(fill_mask, both);
}

TEST_F(Mix_Tree, saturates_only_the_final_sum) {
    add_leaf(30000, left);
    add_leaf(30000, left);
    add_leaf(-30000, right);
    add_leaf(-30000, right);
    EXPECT_THAT(render(), ElementsAre(32767, -32768));
    add_leaf(-30000, left);
    // The left sum is 30000 + 30000 - 30000 = 30000. Clipping after the second leaf would have
    // given 32767 - 30000 = 2767 instead.
    EXPECT_THAT(render(), ElementsAre(30000, -32768));
}

TEST_F(Mix_Tree, a_scheduled_deactivation_waits_for_the_end_of_the_pass_and_reaches_the_parent) {
    auto& leaf = add_leaf(5);
    GenericSoundChannelMixer branch;
    mixer.removeSoundChannel(leaf);
    branch.addSoundChannel(leaf);
    mixer.addSoundChannel(branch);

    leaf.scheduleDeactivate();
    EXPECT_THAT(render(), Each(5));
    // The branch has no active child left, and unlike the root it was not made always active, so
    // it goes inactive with its leaf.
    EXPECT_FALSE(branch.getActive());
    EXPECT_THAT(render(), Each(untouched));
}

TEST_F(Mix_Tree, hooks_run_after_the_volume_and_may_change_the_fill_mask_and_the_tree) {
    auto& first = add_leaf(1000);
    auto& second = add_leaf(1);
    first.setVolume(0.5F, true);
    first.setPostRenderCallback([&](Sound_Block& block) {
        EXPECT_THAT(block.samples, Each(500));
        // Sets every bit but the left one, including bits for speakers the layout lacks. The mixer
        // reports only the right speaker and clears the left.
        block.fill_mask = ~left;
        mixer.removeSoundChannel(second);
        // Neither the removed leaf nor the twenty new ones may be heard in this pass: the right
        // channel must stay at 500.
        for (int i = 0; i < 20; ++i) add_leaf(1);
    });
    EXPECT_THAT(render(1, true), ElementsAre(0, 500));
    EXPECT_EQ(fill_mask, right);
}

// Products are rounded down: 500.5 becomes 500 and -500.5 becomes -501. The factor is rounded as
// well: 0.3 acts like 77/256, and 10000 * 77 / 256 = 3007.8 gives 3007. A factor of 40 counts as
// 32, and one that is not a number leaves the sample as it was.
TEST_F(Mix_Tree, a_steady_volume_is_a_saturating_fixed_point_product) {
    const struct {
        float factor;
        std::int16_t in, out;
    } cases[]{
        {0.5F, 1001, 500},   {0.5F, -1001, -501}, {2, 20000, 32767}, {2, -20000, -32768},
        {0.3F, 10000, 3007}, {40, 10, 320},       {0, 1000, 0},      {std::numeric_limits<float>::quiet_NaN(), 9, 9}};
    for (const auto& expected : cases) {
        auto& leaf = add_leaf(expected.in);
        leaf.setVolume(expected.factor, true);
        EXPECT_THAT(render(), Each(expected.out)) << expected.factor;
        // The leaf stays in the mixer, so it has to fall silent or it would add to the next case.
        leaf.setActive(false);
    }
}

TEST_F(Mix_Tree, a_change_of_volume_is_a_straight_ramp_of_half_a_second) {
    auto& leaf = add_leaf(24000);
    for (int period = 0; period < 50; ++period) {
        leaf.setVolume(0, false); // Repeating the target does not restart the ramp.
        const Samples samples = render(480);
        for (int frame = 0; frame < 480; ++frame) {
            // Fifty periods of 480 frames are 24000 frames, half a second at 48000 Hz, so a sample
            // of 24000 loses one per frame. The tolerance allows for rounding.
            ASSERT_NEAR(samples[2 * frame], 24000 - (period * 480 + frame), 1);
            ASSERT_EQ(samples[2 * frame], samples[2 * frame + 1]);
        }
    }
    render(480);
    EXPECT_THAT(render(480), Each(0));
}

TEST_F(Mix_Tree, a_new_target_ramps_from_the_volume_reached) {
    auto& leaf = add_leaf(10000);
    leaf.setVolume(0, false);
    render(12000);
    // Half the ramp has passed, so the volume is 0.5 and the first sample is 5000. The new ramp
    // again takes 24000 frames: halfway from 0.5 to 2 is 1.25, hence 12500.
    leaf.setVolume(2, false);
    EXPECT_EQ(render(12000).front(), 5000);
    EXPECT_EQ(render(12000).front(), 12500);
    EXPECT_THAT(render(100), Each(20000));
}

TEST(Volume_Ramp, leaves_unfilled_channels_alone) {
    const SpeakerChannelInfo layout(stereo_mask);
    Samples samples(8, 100);
    Sound_Block block{samples, layout, right};
    // The gain starts at 0 and grows by 0.25 per frame. Only the right channel is marked as
    // filled, so the left keeps its 100.
    playback::adjust::adjust_volume_sliding_x(block, 0, 0.25F);
    EXPECT_THAT(samples, ElementsAre(100, 0, 100, 25, 100, 50, 100, 75));
}

class Placement : public Mix_Tree {
protected:
    /// The gain of each speaker, once the slide to it is over.
    std::vector<double> gains_at(const ZVX_VECTOR& position) {
        source.set3DPosition(position);
        // This pass slides from the old gain to the new one. The next starts at the target and is
        // the one measured.
        render();
        std::vector<double> gains;
        for (const std::int16_t sample : render()) gains.push_back(sample / 20000.0);
        return gains;
    }

    static auto about(const std::vector<double>& gains) { return testing::Pointwise(testing::DoubleNear(3e-4), gains); }

    GenericComplexSoundChannelContent& source = add_leaf(20000);
};

TEST_F(Placement, spreads_a_source_by_its_angle_and_attenuates_it_by_its_distance) {
    layout.m_PanExponent = 0.95F;
    constexpr double one_unit = 0.9005;
    EXPECT_THAT(gains_at({0, 0, 1}), about({one_unit, one_unit}));
    EXPECT_THAT(gains_at({0, 0, -1}), about({one_unit, one_unit}));
    // Panning shifts loudness between the speakers: the two factors add up to 2, as they do for a
    // source straight ahead. Distance then scales both.
    EXPECT_THAT(gains_at({1, 0, 0}), about({0.7188 * one_unit, 1.2812 * one_unit}));
    EXPECT_THAT(gains_at({-1, 0, 0}), about({1.2812 * one_unit, 0.7188 * one_unit}));
    EXPECT_THAT(gains_at({0, 0, 0.05F}), about({1, 1}));
    EXPECT_THAT(gains_at({0, 0, 25}), about({0, 0}));
    // Halves the effective distance, so a source that was out of earshot at 25 units is heard
    // again.
    listener.m_DistanceFactor = 0.5F;
    EXPECT_THAT(gains_at({0, 0, 25}), about({0.2396, 0.2396}));
}

TEST_F(Placement, follows_the_listener) {
    const auto to_the_right = gains_at({2, 0, 0});
    listener = {.m_Position = {10, 0, 10}, .m_Forward = {1, 0, 0}};
    // Facing along x, the listener has negative z on the right, so z = 8 lies two units to the
    // right of z = 10. Turning round or standing upside down swaps the sides instead.
    EXPECT_THAT(gains_at({10, 0, 8}), about(to_the_right));
    listener = {.m_Forward = {0, 0, -1}};
    EXPECT_THAT(gains_at({-2, 0, 0}), about(to_the_right));
    listener = {.m_Up = {0, -1, 0}};
    EXPECT_THAT(gains_at({-2, 0, 0}), about(to_the_right));
}

TEST_F(Placement, a_source_at_the_listener_comes_from_all_speakers_but_the_subwoofer) {
    layout = SpeakerChannelInfo(0x3F);
    // Away from the origin on purpose, because a source at the origin is not placed at all.
    listener.m_Position = {1, 2, 3};
    EXPECT_THAT(gains_at({1, 2, 3}), about({0.4, 0.4, 0.4, 0, 0.4, 0.4}));
}

TEST_F(Placement, is_skipped_at_the_origin_and_on_a_single_speaker) {
    EXPECT_THAT(gains_at({0, 0, 0}), about({1, 1}));
    layout = SpeakerChannelInfo::MonoSetup;
    EXPECT_THAT(gains_at({0, 0, 25}), about({1}));
}

TEST_F(Placement, slides_to_the_gain_that_the_host_chooses_and_saturates) {
    float chosen = 1;
    source.setCustom3dRolloffCalculationCallback([&](float distance, float& gain) {
        // The callback receives the plain distance of 100, without the factor of 3.
        EXPECT_EQ(distance, 100);
        gain = chosen;
    });
    listener.m_DistanceFactor = 3;
    source.set3DPosition({0, 0, 100});
    EXPECT_THAT(test::channel_of(render(4), 0, 2), ElementsAre(0, 5000, 10000, 15000));
    chosen = 3;
    // The gain slides from 1 to 3 in steps of 0.5 over four frames, giving 20000, 30000, 40000 and
    // 50000; the last two are clipped.
    EXPECT_THAT(test::channel_of(render(4), 1, 2), ElementsAre(20000, 30000, 32767, 32767));
}

TEST_F(Placement, survives_any_numbers) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // 3e38 is itself finite, but its square overflows a float. All three values must end in
    // silence.
    for (const float value : {nan, infinity, 3e38F}) EXPECT_THAT(gains_at({value, 1, value}), Each(0));

    // Exactly in line with a speaker, where rounding can take a cosine beyond 1.
    for (float scale = 0.1F; scale < 5; scale += 0.07F) EXPECT_GT(gains_at({0.5F * scale, 0, scale})[1], 0.5);
}

TEST(Pink_Noise, starts_with_its_known_values) {
    // The sequence is fixed for a given start, so any change to the generator's arithmetic shows
    // here.
    EXPECT_THAT(playback::pinkint(0).generate(), ElementsAre(-2031, -3, -6128, -6937, -1400, 1665, -583, -693, -166,
                                                             3062, -2651, 4102, 2032, 1242, 5230, 2696));
}

TEST_F(Mix_Tree, comfort_noise_fills_only_periods_that_are_wholly_silent) {
    mixer.set_post_dsp(std::make_unique<playback::Cng>());
    const auto set = [&](const char* key, const char* value) { return mixer.set_post_dsp_config_value(key, value); };
    const auto level = [&] { return test::level_db(render(48001, true)); };

    // Accepted without an error, yet it does not switch the noise on, as the next render shows.
    EXPECT_EQ(set("comfort_noise_enabled", "True"), Error::ok);
    EXPECT_THAT(render(100, true), Each(0));

    set("comfort_noise_enabled", "1");
    set("comfort_noise_volume_db", "-10");
    const double loud = level();
    EXPECT_EQ(fill_mask, both);
    set("comfort_noise_volume_db", "-30");
    EXPECT_EQ(set("comfort_noise_volume_db", "abc"), Error::internal_preprocessor);
    // The refused value leaves -30 in force, 20 dB below the first level.
    EXPECT_NEAR(level(), loud - 20, 1.5);

    auto& leaf = add_leaf(1, left);
    // A single filled speaker is enough to keep the noise out, on the empty right channel too.
    EXPECT_THAT(render(2, true), ElementsAre(1, 0, 1, 0));
    leaf.setActive(false);

    // Also accepted, but the result is silence rather than very loud noise.
    EXPECT_EQ(set("comfort_noise_volume_db", "40"), Error::ok);
    EXPECT_THAT(render(100, true), Each(0));
    EXPECT_EQ(set("other", "1"), Error::invalid_parameter);
}

} // namespace
} // namespace com::zentravox::audio
