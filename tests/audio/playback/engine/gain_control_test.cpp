#include "engine_fixture.hpp"

#include <functional>

#include "audio/capture/capture_manager.hpp"
#include "audio/capture/pre_process_base.hpp"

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

/// 9 s of a sentence said again and again at -40 dBFS, with a pause after each.
Samples quiet_talk() {
    Samples talk;
    while (talk.size() < 9 * rate) {
        const Samples sentence =
            synthetic_speech("The quick brown fox jumps over the lazy dog, and runs far away.", rate);
        talk.insert(talk.end(), sentence.begin(), sentence.end());
        talk.resize(talk.size() + rate / 4);
    }
    talk.resize(9 * rate);
    return at_level(std::move(talk), -40);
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
    start({});
    const double rise = gain_change(*rig, quiet_talk(), true);
    RecordProperty("quiet talker lossy", std::to_string(rise));
    EXPECT_GT(rise, 6);
}

/// A talker's client as it comes: the capture chain's default pre-processing, and the Opus voice encoder at the quality
/// that a channel has by default.
class Talking_Client final : public Fake_Connection_Audio {
public:
    explicit Talking_Client(Sample_View heard) : Fake_Connection_Audio(2) {
        constexpr unsigned channel_quality = 5;
        audio::Capture_Manager capture(nullptr, nullptr);
        audio::PreProcessBase* pre_processor = nullptr;
        audio::Encode_Base* encoder = nullptr;
        EXPECT_EQ(capture.register_device(pre_processor, encoder, this, CODEC_OPUS_VOICE, channel_quality, "mode",
                                          "microphone", rate, 1, false),
                  Error::ok);
        constexpr std::size_t device_block = 256;
        for (; !heard.empty(); heard = heard.subspan(std::min(device_block, heard.size()))) {
            const auto block = heard.first(std::min(device_block, heard.size()));
            capture.process_sound({"mode", "microphone", {block.begin(), block.end()}});
        }
        capture.unregister_device(this);
    }

    Error sendSoundPacket(Byte_View frame, CodecType) override {
        if (!frame.empty()) frames.push_back(to_bytes(frame));
        return Error::ok;
    }

    std::vector<Bytes> frames;
};

/// The first three of every fifteen datagrams are lost, one after another.
bool lost_in_a_run(std::size_t datagram) {
    return datagram % 15 < 3;
}

/// The listener's gain in decibels, second by second from the talker's start one period late: what is heard with the
/// gain control on against what is heard with it off, where datagrams are lost in runs.
std::vector<double> listener_gain(const std::function<Playback_Rig&()>& fresh_rig, const std::vector<Bytes>& frames) {
    const auto listen = [&](bool agc) {
        Playback_Rig& rig = fresh_rig();
        EXPECT_EQ(rig.engine->set_config_value(rig.id, "agc", agc ? "true" : "false"), Error::ok);
        Samples heard;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (!lost_in_a_run(i))
                rig.receive(received_voice({frames[i], static_cast<std::uint16_t>(i), CODEC_OPUS_VOICE}, 7));
            std::ranges::copy(channel_of(rig.render(), 0, 2), std::back_inserter(heard));
        }
        return heard;
    };
    const Samples with_gain = listen(true);
    const Samples without = listen(false);
    std::vector<double> gains;
    for (std::size_t from = frame_length; from + rate <= with_gain.size(); from += rate) {
        gains.push_back(level_db(Sample_View(with_gain).subspan(from, rate)) -
                        level_db(Sample_View(without).subspan(from, rate)));
    }
    return gains;
}

TEST_F(Engine, the_gain_of_a_hum_that_a_client_sends_stays_when_datagrams_are_lost_in_runs) {
    const auto fresh_rig = [&]() -> Playback_Rig& {
        start({});
        return *rig;
    };
    const struct {
        double fundamental;
        int harmonics;
    } hums[]{{120, 2}, {120, 3}, {100, 2}};
    for (const auto& [fundamental, harmonics] : hums) {
        for (const double level : {-40.0, -30.0}) {
            SCOPED_TRACE(testing::Message()
                         << fundamental << " Hz and " << harmonics - 1 << " harmonics at " << level << " dBFS");
            const Talking_Client talker(harmonic_buzz(9 * rate, fundamental, harmonics, rate, level));
            const std::vector<double> gains = listener_gain(fresh_rig, talker.frames);
            ASSERT_GE(gains.size(), 8U);
            // A sound's onset may raise the gain once, in its first second.
            for (std::size_t second = 1; second < gains.size(); ++second) {
                EXPECT_NEAR(gains[second], gains[1], 1) << "after " << second << " s";
            }
        }
    }
    const Talking_Client quiet_talker(quiet_talk());
    const std::vector<double> gains = listener_gain(fresh_rig, quiet_talker.frames);
    ASSERT_GE(gains.size(), 8U);
    RecordProperty("quiet talker, lost in runs", std::to_string(gains.back() - gains[1]));
    EXPECT_GT(gains.back() - gains[1], 6);
}

} // namespace
} // namespace com::zentravox::test
