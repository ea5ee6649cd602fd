/*
 * Each test drives real clients against a server started by a `Running_System` and judges by
 * sound: one user says a steady tone through a headset, and another's headset must hear that pitch
 * or silence. The `Voice` fixture supplies Ann and Bob, and most tests call `start_talking` first,
 * then change one thing and listen again. A tone is not started anew after such a change, so a
 * return of sound shows that the same stream found its way back. The last three tests set up their
 * own system, because they hook into library callbacks or play through a sound card.
 */
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

#include "support/paths.hpp"
#include "support/pulse_audio.hpp"
#include "support/wait.hpp"
#include "system/rig/running_system.hpp"

namespace com::zentravox::test {
namespace {

constexpr int anns_pitch = 440;
constexpr int bobs_pitch = 700;

// `Running_System` is a base, so its server is up before the members `ann` and `bob` connect to
// it, and it goes down only after they are destroyed.
struct Voice : testing::Test, Running_System {
    /// Ann talks, and Bob hears her.
    void start_talking() {
        ann.headset().say_tone(anns_pitch);
        // ASSERT returns from this function only, which is why it has to return void. The calling
        // test carries on after a failure here.
        ASSERT_TRUE(bob.headset().hears_tone(anns_pitch));
    }

    User ann{"Ann", server};
    User bob{"Bob", server};
};

struct Codecs : Voice, testing::WithParamInterface<std::tuple<CodecType, bool>> {};

TEST_P(Codecs, TwoClientsHearEachOther) {
    const auto [codec, encrypted] = GetParam();
    // The channel variable is the opposite of the parameter: `encrypted` true gives "0", false
    // gives "1".
    const auto channel = server.create_channel("Studio", {{CHANNEL_CODEC, std::to_string(codec)},
                                                          {CHANNEL_CODEC_QUALITY, "10"},
                                                          {CHANNEL_CODEC_IS_UNENCRYPTED, encrypted ? "0" : "1"}});
    ann.move_to(channel);
    bob.move_to(channel);
    // Bob's client must report both settings before any sound counts, or the test could pass with
    // another codec than the one it names.
    ASSERT_EQ(bob.get(zvxclient_getChannelVariableAsInt, channel, CHANNEL_CODEC), codec);
    ASSERT_EQ(bob.get(zvxclient_getChannelVariableAsInt, channel, CHANNEL_CODEC_IS_UNENCRYPTED), !encrypted);

    // Both talk at once, and the two pitches show that each hears the other and not themselves.
    ann.headset().say_tone(anns_pitch);
    bob.headset().say_tone(bobs_pitch);
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
    EXPECT_TRUE(ann.headset().hears_tone(bobs_pitch));
}

// Six codecs, each with encryption off and on, make twelve cases.
INSTANTIATE_TEST_SUITE_P(All, Codecs,
                         testing::Combine(testing::Values(CODEC_SPEEX_NARROWBAND, CODEC_SPEEX_WIDEBAND,
                                                          CODEC_SPEEX_ULTRAWIDEBAND, CODEC_CELT_MONO, CODEC_OPUS_VOICE,
                                                          CODEC_OPUS_MUSIC),
                                          testing::Bool()));

TEST_F(Voice, FollowsAChangeOfTheChannelsCodec) {
    start_talking();
    // The name is only compared with the later one, so the test does not depend on how the library
    // spells its codecs.
    const auto opus = ann.get(zvxclient_getEncodeConfigValue, "name");
    server.edit_channel(server.default_channel(), {{CHANNEL_CODEC, std::to_string(CODEC_SPEEX_WIDEBAND)}});
    EXPECT_TRUE(eventually([&] { return ann.get(zvxclient_getEncodeConfigValue, "name") != opus; }));

    // Bob has already heard 440 Hz. A new pitch shows that this sound was sent after the codec had
    // changed.
    ann.headset().say_tone(bobs_pitch);
    EXPECT_TRUE(bob.headset().hears_tone(bobs_pitch));
}

TEST_F(Voice, IsReportedAndStaysInItsChannel) {
    start_talking();
    // The middle value is false for ordinary speech. The whisper test awaits true in the same
    // place.
    ann.await("onTalkStatusChangeEvent", {TALK_STATUS_TALKING, false, ann.id()});
    bob.await("onTalkStatusChangeEvent", {TALK_STATUS_TALKING, false, ann.id()});
    EXPECT_EQ(bob.get(zvxclient_getClientVariableAsInt, ann.id(), CLIENT_FLAG_TALKING), 1);
    EXPECT_GE(bob.get(zvxclient_getJitterBufferValueAsInt, ann.id(), "requested_drops"), 0);

    const auto elsewhere = server.create_channel("Elsewhere");
    ann.move_to(elsewhere);
    // Ann is still saying her tone, so this silence comes from her having left the channel. Once
    // Bob follows, he hears her without a new `say_tone`.
    EXPECT_TRUE(bob.headset().hears_silence());
    bob.move_to(elsewhere);
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
}

TEST_F(Voice, EveryKindOfMuteSilencesItUntilItIsUndone) {
    // The library gets a bare pointer without a length, so a 0 closes the list of ids.
    const std::array<std::uint16_t, 2> only_ann{ann.id(), 0};
    const auto by_property = [](User& user, ClientProperty property) {
        // `property` is a parameter that ends with the outer call and must be captured by value.
        // `user` refers to a member of the fixture, which outlives the array of mutes.
        return [&user, property](bool mute) { user.update(property, mute ? "1" : "0"); };
    };
    const std::pair<const char*, std::function<void(bool)>> mutes[]{
        {"microphone", by_property(ann, CLIENT_INPUT_MUTED)},
        {"push to talk", by_property(ann, CLIENT_INPUT_DEACTIVATED)},
        {"speakers", by_property(bob, CLIENT_OUTPUT_MUTED)},
        {"one talker",
         [&](bool mute) {
             must(bob.request(mute ? zvxclient_requestMuteClients : zvxclient_requestUnmuteClients, only_ann.data()));
         }},
    };
    start_talking();
    // Each mute is lifted, and the tone heard again, before the next one is set. So a silence can
    // only come from the mute under test, and ASSERT stops the loop when that no longer holds.
    for (const auto& [name, mute] : mutes) {
        mute(true);
        ASSERT_TRUE(bob.headset().hears_silence()) << name;
        mute(false);
        ASSERT_TRUE(bob.headset().hears_tone(anns_pitch)) << name;
    }
}

TEST_F(Voice, AWhisperReachesOnlyItsTargetAndOnlyOnceThatAllowsIt) {
    User cyd("Cyd", server, {.channel = server.create_channel("Elsewhere")});
    must(cyd.request(zvxclient_requestChannelSubscribeAll));
    cyd.headset();
    start_talking();

    const std::array<std::uint16_t, 2> only_cyd{cyd.id(), 0};
    must(zvxclient_requestClientSetWhisperList(ann.handler(), 0, nullptr, only_cyd.data(), nullptr));
    // Waiting for this event first gives the silence below its meaning: the whisper has reached
    // Cyd's client and was withheld, not merely late.
    cyd.await("onIgnoredWhisperEvent", {ann.id()});
    EXPECT_TRUE(cyd.headset().listen().is_silent());

    must(zvxclient_allowWhispersFrom(cyd.handler(), ann.id()));
    EXPECT_TRUE(cyd.headset().hears_tone(anns_pitch));
    cyd.await("onTalkStatusChangeEvent", {TALK_STATUS_TALKING, true, ann.id()});
    EXPECT_TRUE(bob.headset().hears_silence());

    // Null for both lists ends the whisper, and Ann's voice goes back to her channel. A list that
    // is present but empty does not, as the next test shows.
    must(zvxclient_requestClientSetWhisperList(ann.handler(), 0, nullptr, nullptr, nullptr));
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
    EXPECT_TRUE(cyd.headset().hears_silence());
}

TEST_F(Voice, AWhisperListWithoutTargetsIsNoReturnToTheChannel) {
    start_talking();
    // A lone 0 is a list that ends at once, so Ann whispers to nobody.
    const std::uint16_t nobody = 0;
    must(zvxclient_requestClientSetWhisperList(ann.handler(), ann.id(), nullptr, &nobody, nullptr));
    EXPECT_TRUE(bob.headset().hears_silence());
}

TEST_F(Voice, TheServersHostCanHaveAClientWhisperToAChannel) {
    const std::array<std::uint64_t, 2> elsewhere{server.create_channel("Elsewhere"), 0};
    bob.move_to(elsewhere[0]);
    // With 0 in place of a talker's id, Ann's whisper must still get through, or `start_talking`
    // fails.
    must(zvxclient_allowWhispersFrom(bob.handler(), 0));
    must(zvxserver_setClientWhisperList(server.id(), ann.id(), elsewhere.data(), nullptr));
    // This is the check itself: Bob sits in another channel, so the assertion inside can only hold
    // if the whisper reaches him.
    start_talking();
}

TEST_F(Voice, AGroupWhisperReachesTheSubchannels) {
    // The third argument is the parent, so Bob goes one level below the default channel while Ann
    // stays where she is.
    bob.move_to(server.create_channel("Below", {}, server.default_channel()));
    must(zvxclient_allowWhispersFrom(bob.handler(), 0));
    must(zvxclient_setGroupWhisperTarget(ann.handler(), GROUPWHISPERTYPE_ALLCLIENTS, GROUPWHISPERTARGETMODE_SUBCHANNELS,
                                         0));
    start_talking();
}

TEST_F(Voice, APositionPansIt) {
    start_talking();
    for (const float x : {1.0F, -1.0F}) {
        const ZVX_VECTOR position{x, 0, 0};
        must(zvxclient_channelset3DAttributes(bob.handler(), ann.id(), &position));
        EXPECT_TRUE(bob.headset().hears([&](const Headset::Sound& sound) {
            // The ear on the side of the source must be over 1.5 times as loud: with 3000 on the
            // near side, the far side has to stay below 2000. Trying both sides rules out a fixed
            // imbalance.
            const double near = rms(x > 0 ? sound.right : sound.left);
            const double far = rms(x > 0 ? sound.left : sound.right);
            return sound.is_tone(anns_pitch) && near > 1.5 * far;
        })) << x;
    }
}

TEST_F(Voice, TwoTalkersAreMixedAndOneCanBeTurnedDown) {
    User cyd("Cyd", server);
    ann.headset().say_tone(anns_pitch);
    bob.headset().say_tone(bobs_pitch);
    const auto hears_ann_softer_by = [&](double decibels) {
        return cyd.headset().hears([&](const Headset::Sound& sound) {
            const double of_ann = amplitude_at(sound.left, anns_pitch, Headset::rate);
            const double of_bob = amplitude_at(sound.left, bobs_pitch, Headset::rate);
            // Bob at 4000 and Ann at 1000 give 20 * log10(4) = 12.04 dB, which passes for 12. The
            // floor of 1000 keeps the ratio from being taken of near silence, and an amplitude of
            // zero for Ann gives infinity, which fails.
            return of_bob > 1000 && std::abs(20 * std::log10(of_bob / of_ann) - decibels) < 1.5;
        });
    };
    // Equal loudness is established first, so the 12 dB below can be put down to the modifier.
    EXPECT_TRUE(hears_ann_softer_by(0));
    must(zvxclient_setClientVolumeModifier(cyd.handler(), ann.id(), -12));
    EXPECT_TRUE(hears_ann_softer_by(12));
}

TEST_F(Voice, VoiceActivationSendsSpeechAndStopsAtSilence) {
    // It is declared before Cyd and so is destroyed after her, while her client uses it as its
    // capture device.
    Headset microphone("microphone");
    User cyd("Cyd", server);
    must(zvxclient_openCaptureDevice(cyd.handler(), "custom", microphone.id().c_str()));
    must(zvxclient_setPreProcessorConfigValue(cyd.handler(), "vad", "true"));
    bob.headset();

    microphone.say(synthetic_speech("Can you hear me on the other side of the server?", Headset::rate));
    // Speech has no single pitch to look for, so loudness decides here.
    EXPECT_TRUE(bob.headset().hears([](const Headset::Sound& sound) { return rms(sound.left) > 500; }));
    bob.await("onTalkStatusChangeEvent", {TALK_STATUS_TALKING, false, cyd.id()});

    microphone.fall_silent();
    bob.await("onTalkStatusChangeEvent", {TALK_STATUS_SILENT, false, cyd.id()});
}

TEST_F(Voice, GoesOnAfterBothHaveReconnected) {
    start_talking();
    ann.disconnect();
    bob.disconnect();
    // The silence in between shows that the tone at the end comes from the new connections.
    ASSERT_TRUE(bob.headset().hears_silence());
    bob.connect(server);
    ann.connect(server);
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
}

TEST(VoiceAtTheServer, ReachesAHostThatAsksForIt) {
    // A lambda can use a static without capturing it, and only a lambda without captures converts
    // to a plain function pointer.
    static std::atomic<bool> heard;
    const auto listen = [](std::uint64_t, std::uint16_t, unsigned char* data, unsigned size, unsigned rate) {
        // `size` counts bytes: 960 bytes make 480 samples. Copying avoids reading 16-bit values
        // through a pointer that may not be aligned for them.
        Samples samples(size / sizeof(std::int16_t));
        std::memcpy(samples.data(), data, samples.size() * sizeof(std::int16_t));
        if (amplitude_at(samples, anns_pitch, static_cast<int>(rate)) > 5000) heard = true;
    };
    Running_System system{.server_library = Server_Library({.onVoiceDataEvent = listen})};
    User ann("Ann", system.server);
    ann.headset().say_tone(anns_pitch);
    system.server.events().await("onClientStartTalkingEvent", {ann.id()});
    EXPECT_TRUE(eventually([] { return heard.load(); }));

    ann.update(CLIENT_INPUT_MUTED, "1");
    system.server.events().await("onClientStopTalkingEvent", {ann.id()});
}

std::atomic<int> clear_voice_packets;
std::atomic<int> encrypted_voice_packets;

/// Reads the flags at the end of the header that a client writes.
void count_voice_packet(char** data, unsigned* size) {
    constexpr unsigned flags_at = 12, type_mask = 0x0f, voice = 0, unencrypted = 0x80;
    if (*size <= flags_at) return;
    const auto flags = static_cast<unsigned char>((*data)[flags_at]);
    // Flags of 0x80 count as clear voice and 0x00 as encrypted voice, while 0x82 has another type
    // in its low four bits and is not counted.
    if ((flags & type_mask) == voice) ++(flags & unencrypted ? clear_voice_packets : encrypted_voice_packets);
}

TEST(VoiceOnTheWire, IsEncryptedExactlyWhenTheChannelOrTheServerAsksForIt) {
    Running_System system{.client_library = Client_Library({.onOutgoingPacketEvent = count_voice_packet})};
    Server& server = system.server;
    // Each case holds the server's mode, whether the channel asks for encryption, and whether
    // packets must then be encrypted. The last two show the server's mode overruling the channel.
    const std::tuple<VoiceEncryptionMode, bool, bool> cases[]{{VOICE_ENCRYPTION_BY_CHANNEL, false, false},
                                                              {VOICE_ENCRYPTION_BY_CHANNEL, true, true},
                                                              {VOICE_ENCRYPTION_NEVER, true, false},
                                                              {VOICE_ENCRYPTION_ALWAYS, false, true}};
    for (const auto& [mode, channel_asks, encrypted] : cases) {
        SCOPED_TRACE(testing::Message() << mode << ' ' << channel_asks);
        must(zvxserver_setVirtualServerVariableAsInt(server.id(), VIRTUALSERVER_CODEC_ENCRYPTION_MODE, mode));
        zvxserver_flushVirtualServerVariable(server.id());
        // Doubling the mode leaves room for the flag, so each case gets a name of its own: mode 1
        // with true gives "3 room".
        const auto channel = server.create_channel(std::to_string(2 * mode + channel_asks) + " room",
                                                   {{CHANNEL_CODEC_IS_UNENCRYPTED, channel_asks ? "0" : "1"}});
        // The counters are shared by all rounds, so they start from zero before this round's
        // clients connect.
        clear_voice_packets = encrypted_voice_packets = 0;

        User ann("Ann", server, {.channel = channel});
        User bob("Bob", server, {.channel = channel});
        ann.headset().say_tone(anns_pitch);
        ASSERT_TRUE(bob.headset().hears_tone(anns_pitch));
        // Together these two checks also fail when a round sends a mixture of clear and encrypted
        // voice.
        EXPECT_EQ(encrypted_voice_packets > 0, encrypted);
        EXPECT_EQ(clear_voice_packets > 0, !encrypted);
    }
}

TEST(VoiceThroughAlsa, GoesFromTheMicrophoneAndToTheSpeaker) {
    // The sound card is declared first, so it is there before the client library loads and remains
    // until that is gone.
    Pulse_Audio sound_card;
    Running_System system{.client_library = Client_Library({}, build_folder() / "lib")};
    User ann("Ann", system.server);
    User bob("Bob", system.server);
    ann.open_devices();
    ASSERT_EQ(ann.get(zvxclient_getCurrentPlayBackMode), "ALSA");

    bob.headset().say_tone(bobs_pitch);
    EXPECT_TRUE(sound_card.hears_tone(bobs_pitch, 2000));
    // `Pulse_Audio::rate` samples last one second, so the tone lasts `patience.count()` seconds.
    sound_card.say(tone(anns_pitch, Pulse_Audio::rate, Pulse_Audio::rate * patience.count()));
    EXPECT_TRUE(bob.headset().hears_tone(anns_pitch));
}

} // namespace
} // namespace com::zentravox::test
