#include "engine_fixture.hpp"

#include <algorithm>
#include <functional>
#include <random>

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

/// Pre-processor settings by name, as a user chooses them.
using Capture_Settings = std::vector<std::pair<const char*, const char*>>;

/// A talker's client as it comes: the capture chain's pre-processing, by default unless the user chose otherwise, and
/// the Opus voice encoder at the quality that a channel has by default.
class Talking_Client final : public Fake_Connection_Audio {
public:
    explicit Talking_Client(Sample_View heard, const Capture_Settings& settings = {}) : Fake_Connection_Audio(2) {
        constexpr unsigned channel_quality = 5;
        audio::Capture_Manager capture(nullptr, nullptr);
        audio::PreProcessBase* pre_processor = nullptr;
        audio::Encode_Base* encoder = nullptr;
        EXPECT_EQ(capture.register_device(pre_processor, encoder, this, CODEC_OPUS_VOICE, channel_quality, "mode",
                                          "microphone", rate, 1, false),
                  Error::ok);
        for (const auto& [name, value] : settings) EXPECT_EQ(pre_processor->setConfigValue(name, value), Error::ok);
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

/// Which of a talker's voice datagrams a link loses, a flag for each.
using Loss_Pattern = std::vector<bool>;

Loss_Pattern losing(std::size_t datagrams, const std::function<bool(std::size_t)>& lost) {
    Loss_Pattern pattern(datagrams);
    for (std::size_t i = 0; i < datagrams; ++i) pattern[i] = lost(i);
    return pattern;
}

/// The first three of every fifteen datagrams are lost, one after another.
Loss_Pattern lost_in_runs_of_three(std::size_t datagrams) {
    return losing(datagrams, [](std::size_t datagram) { return datagram % 15 < 3; });
}

/// About 15% of the datagrams lost in runs of 2 to 5, as on a congested link: a run starts at a datagram with a chance
/// of 1 in 20. The same for the same seed.
Loss_Pattern lost_in_random_runs(std::size_t datagrams, unsigned seed) {
    std::mt19937 random(seed);
    Loss_Pattern lost(datagrams);
    for (std::size_t i = 0; i < datagrams; ++i) {
        if (random() % 20 != 0) continue;
        const std::size_t end = std::min(datagrams, i + 2 + random() % 4);
        for (; i < end; ++i) lost[i] = true;
    }
    return lost;
}

/// The listener's gain in decibels over each stretch of this many samples from the talker's start one period late: what
/// is heard with the gain control on against what is heard with it off, on a link that loses these datagrams.
std::vector<double> listener_gain(const std::function<Playback_Rig&()>& fresh_rig, const std::vector<Bytes>& frames,
                                  const Loss_Pattern& lost, std::size_t stretch = rate) {
    const auto listen = [&](bool agc) {
        Playback_Rig& rig = fresh_rig();
        EXPECT_EQ(rig.engine->set_config_value(rig.id, "agc", agc ? "true" : "false"), Error::ok);
        Samples heard;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (!lost[i]) rig.receive(received_voice({frames[i], static_cast<std::uint16_t>(i), CODEC_OPUS_VOICE}, 7));
            std::ranges::copy(channel_of(rig.render(), 0, 2), std::back_inserter(heard));
        }
        return heard;
    };
    const Samples with_gain = listen(true);
    const Samples without = listen(false);
    std::vector<double> gains;
    for (std::size_t from = frame_length; from + stretch <= with_gain.size(); from += stretch) {
        gains.push_back(level_db(Sample_View(with_gain).subspan(from, stretch)) -
                        level_db(Sample_View(without).subspan(from, stretch)));
    }
    return gains;
}

TEST_F(Engine, the_gain_of_a_hum_that_a_client_sends_stays_when_datagrams_are_lost_in_runs) {
    const auto fresh_rig = [this]() -> Playback_Rig& { return restarted(); };
    const struct {
        double fundamental;
        int harmonics;
    } hums[]{{120, 2}, {120, 3}, {100, 2}};
    for (const auto& [fundamental, harmonics] : hums) {
        for (const double level : {-40.0, -30.0}) {
            SCOPED_TRACE(testing::Message()
                         << fundamental << " Hz and " << harmonics - 1 << " harmonics at " << level << " dBFS");
            const Talking_Client talker(harmonic_buzz(9 * rate, fundamental, harmonics, rate, level));
            const std::vector<double> gains =
                listener_gain(fresh_rig, talker.frames, lost_in_runs_of_three(talker.frames.size()));
            ASSERT_GE(gains.size(), 8U);
            // A sound's onset may raise the gain once, in its first second.
            for (std::size_t second = 1; second < gains.size(); ++second) {
                EXPECT_NEAR(gains[second], gains[1], 1) << "after " << second << " s";
            }
        }
    }
    const Talking_Client quiet_talker(quiet_talk());
    const std::vector<double> gains =
        listener_gain(fresh_rig, quiet_talker.frames, lost_in_runs_of_three(quiet_talker.frames.size()));
    ASSERT_GE(gains.size(), 8U);
    RecordProperty("quiet talker, lost in runs", std::to_string(gains.back() - gains[1]));
    EXPECT_GT(gains.back() - gains[1], 6);
}

/// A second of a quiet room, white noise at -70 dBFS, and then the sound in it.
Samples after_a_quiet_room(const Samples& sound) {
    Samples room = at_level(white_noise(rate + sound.size(), 1, 7), -70);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        room[rate + i] = static_cast<std::int16_t>(std::clamp(room[rate + i] + sound[i], -32768, 32767));
    }
    return room;
}

struct Lossy_Link {
    std::string name;
    Loss_Pattern lost;
};

/// The links of the tests below, for a talker of this many datagrams: a clean one first.
std::vector<Lossy_Link> links_for(std::size_t datagrams, unsigned random_links) {
    std::vector<Lossy_Link> links{
        {"a clean link", Loss_Pattern(datagrams)},
        {"3 of every 15 lost in a run", lost_in_runs_of_three(datagrams)},
        {"3 of every 15 lost one by one", losing(datagrams, [](std::size_t datagram) { return datagram % 5 == 3; })},
    };
    for (unsigned seed = 1; seed <= random_links; ++seed) {
        links.push_back(
            {"15% lost in runs of 2 to 5, seed " + std::to_string(seed), lost_in_random_runs(datagrams, seed)});
    }
    return links;
}

/// Each link's highest half second of the listener's gain. A sound's onset may raise the gain by a step, in whole
/// decibels, as the detector takes it for a voice; a clean link does no more.
void expect_raised_only_at_the_onset(const std::function<Playback_Rig&()>& fresh_rig, const std::vector<Bytes>& frames,
                                     unsigned random_links) {
    for (const auto& [link, lost] : links_for(frames.size(), random_links)) {
        SCOPED_TRACE(link);
        const std::vector<double> gains = listener_gain(fresh_rig, frames, lost, rate / 2);
        const auto highest = std::ranges::max_element(gains);
        testing::Test::RecordProperty(link, std::to_string(*highest));
        EXPECT_LT(*highest, 1.5) << "from " << 0.5 * static_cast<double>(highest - gains.begin()) << " s";
    }
}

struct Quiet_Hum {
    const char* name;
    double fundamental;
    int harmonics;
    double dbfs;
    unsigned random_links;
};

class Quiet_Hum_Sent_Without_Pre_Processing : public Engine, public testing::WithParamInterface<Quiet_Hum> {};

TEST_P(Quiet_Hum_Sent_Without_Pre_Processing, IsRaisedAsLittleAsOnACleanLinkWhenDatagramsAreLost) {
    const auto& [name, fundamental, harmonics, dbfs, random_links] = GetParam();
    // Sent as a client without pre-processing sends it, such as one whose user holds a key to talk.
    const std::vector<Bytes> frames =
        opus_frames(after_a_quiet_room(harmonic_buzz(4 * rate, fundamental, harmonics, rate, dbfs)));
    expect_raised_only_at_the_onset([this]() -> Playback_Rig& { return restarted(); }, frames, random_links);
}

INSTANTIATE_TEST_SUITE_P(Engine, Quiet_Hum_Sent_Without_Pre_Processing,
                         testing::Values(Quiet_Hum{"Buzz100HzOfTenHarmonicsAtMinus50dBFS", 100, 10, -50, 10},
                                         Quiet_Hum{"Hum60HzOfSixHarmonicsAtMinus50dBFS", 60, 6, -50, 10},
                                         Quiet_Hum{"Hum120And240HzAtMinus46dBFS", 120, 2, -46, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Quiet_Hum_Captured {
    const char* name;
    double fundamental;
    int harmonics;
    double dbfs;
    Capture_Settings settings;
};

class Quiet_Hum_Sent_Through_The_Capture_Chain : public Engine,
                                                 public testing::WithParamInterface<Quiet_Hum_Captured> {};

TEST_P(Quiet_Hum_Sent_Through_The_Capture_Chain, IsRaisedAsLittleAsOnACleanLinkWhenDatagramsAreLost) {
    const auto& [name, fundamental, harmonics, dbfs, settings] = GetParam();
    // The microphone hears the room and then the hum in it; the client sends all, as voice activation is off.
    const Talking_Client talker(after_a_quiet_room(harmonic_buzz(4 * rate, fundamental, harmonics, rate, dbfs)),
                                settings);
    expect_raised_only_at_the_onset([this]() -> Playback_Rig& { return restarted(); }, talker.frames, 10);
}

const Capture_Settings without_denoising{{"denoise", "false"}};
const Capture_Settings with_gain_control_without_denoising{{"agc", "true"}, {"denoise", "false"}};

INSTANTIATE_TEST_SUITE_P(Engine, Quiet_Hum_Sent_Through_The_Capture_Chain,
                         testing::Values(Quiet_Hum_Captured{"Buzz100HzOfTenHarmonicsAtMinus40dBFS", 100, 10, -40, {}},
                                         Quiet_Hum_Captured{"Buzz100HzOfTenHarmonicsAtMinus50dBFSWithoutDenoising", 100,
                                                            10, -50, without_denoising},
                                         Quiet_Hum_Captured{"Hum60HzOfSixHarmonicsAtMinus50dBFSWithoutDenoising", 60, 6,
                                                            -50, without_denoising},
                                         Quiet_Hum_Captured{
                                             "Buzz100HzOfTenHarmonicsAtMinus40dBFSWithGainControlWithoutDenoising", 100,
                                             10, -40, with_gain_control_without_denoising}),
                         [](const auto& info) { return std::string(info.param.name); });

/// A quiet voice is lifted by the listener's gain over its last second as much on each lossy link as on a clean one,
/// within a decibel.
void expect_lifted_as_on_a_clean_link(const std::function<Playback_Rig&()>& fresh_rig, const std::vector<Bytes>& frames,
                                      unsigned random_links) {
    const std::vector<Lossy_Link> links = links_for(frames.size(), random_links);
    const double clean = listener_gain(fresh_rig, frames, links.front().lost).back();
    testing::Test::RecordProperty("gain of the last second, " + links.front().name, std::to_string(clean));
    EXPECT_GT(clean, 6);
    for (const auto& [link, lost] : std::span(links).subspan(1)) {
        SCOPED_TRACE(link);
        const double lossy = listener_gain(fresh_rig, frames, lost).back();
        testing::Test::RecordProperty("gain of the last second, " + link, std::to_string(lossy));
        EXPECT_GT(lossy, clean - 1);
    }
}

TEST_F(Engine, a_quiet_voice_sent_without_pre_processing_is_lifted_as_on_a_clean_link_when_datagrams_are_lost) {
    expect_lifted_as_on_a_clean_link([this]() -> Playback_Rig& { return restarted(); }, opus_frames(quiet_talk()), 3);
}

TEST_F(Engine, a_quiet_voice_over_a_ringing_phone_is_lifted_as_on_a_clean_link_when_datagrams_are_lost) {
    // The phone trills 5 dB below the voice for as long as it talks.
    Samples talk = quiet_talk();
    const Samples ring = trilling_ringtone(talk.size(), rate, -45, 2);
    for (std::size_t i = 0; i < talk.size(); ++i) talk[i] = static_cast<std::int16_t>(talk[i] + ring[i]);
    expect_lifted_as_on_a_clean_link([this]() -> Playback_Rig& { return restarted(); }, opus_frames(talk), 5);
}

} // namespace
} // namespace com::zentravox::test
