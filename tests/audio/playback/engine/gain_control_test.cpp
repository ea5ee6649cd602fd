#include "engine_fixture.hpp"

namespace com::zentravox::test {
namespace {

constexpr int rate = 48000;
constexpr int frame_length = 960;

/// By how many decibels a talker's gain changed: what is heard of the last second but one against the second after the
/// first half, each against what was said. On a lossy link, the 4th, 9th and 14th of every 15 voice datagrams are lost.
double gain_change(Playback_Rig& rig, const Samples& said, bool lossy) {
    EXPECT_EQ(rig.engine->set_config_value(rig.id, "agc", "true"), Error::ok);
    const std::vector<Bytes> frames = opus_frames(said);
    Samples heard;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!lossy || i % 5 != 3) {
            rig.receive(received_voice({frames[i], static_cast<std::uint16_t>(i), CODEC_OPUS_VOICE}, 7));
        }
        std::ranges::copy(channel_of(rig.render(), 0, 2), std::back_inserter(heard));
    }
    // The talker starts one period late, after its first datagram.
    const Sample_View played(heard.data() + frame_length, heard.size() - frame_length);
    const auto gain_over = [&](std::size_t from) {
        return level_db(played.subspan(from, rate)) - level_db(Sample_View(said).subspan(from, rate));
    };
    return gain_over(played.size() - 2 * rate) - gain_over(rate / 2);
}

TEST_F(Engine, the_gain_of_a_steady_hum_stays_on_a_lossy_link_while_that_of_a_quiet_talker_rises) {
    const struct {
        const char* name;
        Samples sound;
    } hums[]{
        {"120 and 240 Hz", harmonic_buzz(9 * rate, 120, 2, rate, -40)},
        {"120 Hz and two harmonics", harmonic_buzz(9 * rate, 120, 3, rate, -40)},
        {"100 and 200 Hz", harmonic_buzz(9 * rate, 100, 2, rate, -40)},
    };
    for (const bool lossy : {false, true}) {
        for (const auto& [name, sound] : hums) {
            SCOPED_TRACE(testing::Message() << name << (lossy ? ", lossy" : ", clean"));
            start({});
            const double change = gain_change(*rig, sound, lossy);
            RecordProperty(std::string(name) + (lossy ? " lossy" : " clean"), std::to_string(change));
            EXPECT_NEAR(change, 0, 1);
        }
    }
    Samples talk;
    while (talk.size() < 9 * rate) {
        const Samples sentence =
            synthetic_speech("The quick brown fox jumps over the lazy dog, and runs far away.", rate);
        talk.insert(talk.end(), sentence.begin(), sentence.end());
        talk.resize(talk.size() + rate / 4);
    }
    talk.resize(9 * rate);
    start({});
    const double rise = gain_change(*rig, at_level(talk, -40), true);
    RecordProperty("quiet talker lossy", std::to_string(rise));
    EXPECT_GT(rise, 6);
}

} // namespace
} // namespace com::zentravox::test
