/*
 * Feeds voice packets straight into the handler and checks whose voice is played, when a talker
 * counts as finished and what the host hears of it. The fixture registers a custom playback device
 * before it establishes the connection, and play draws sound from that device, so playback
 * advances only as far as a test asks. Most checks read the talking flag of a client or the events
 * since the last look. As talking lasts beyond a single packet, the helpers and tests silence
 * everyone before they begin anew.
 */
#include <functional>

#include "audio/device/sound_device_manager.hpp"
#include "connection_fixture.hpp"
#include "support/voice_packets.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

struct VoiceReceiving : Connection_Fixture {
    VoiceReceiving() {
        add_device("speaker");
        handler->registerPlaybackDevice("custom", "speaker");
        establish();
    }

    // Packets of all talkers share one rising number that starts at 1, so none looks like a
    // repetition of an earlier one.
    void voice_from(ClientID talker, bool whisper = false, std::uint8_t latency = no_latency_deviation) {
        const Voice_Content voice{
            .data = frame, .voice_packet_id = ++number, .codec = CODEC_OPUS_VOICE, .latency_deviation = latency};
        handler->inPacket(received_voice(voice, talker, whisper), nullptr, 0);
    }

    /// Leaves nobody talking.
    bool is_heard(ClientID talker, bool whisper = false) {
        voice_from(talker, whisper);
        const bool talking = of_client(talker, CLIENT_FLAG_TALKING) == "1";
        // Turning the device off and on ends every talk, so the next call cannot mistake an old
        // talking flag for a new one.
        handler->tempDisablePlaybackDevice();
        handler->tempEnablePlaybackDevice();
        return talking;
    }

    void play(int periods) {
        Samples period(480);
        // Each round takes 480 samples, half of the 960 that one encoded frame was made from.
        while (periods-- > 0)
            runtime.audio->sound_device_manager().acquireCustomPlaybackData("speaker", period.data(), 480);
    }

    const Bytes frame = opus_frames(tone(440, 48000, 960)).at(0);
    std::uint16_t number = 0;
};

TEST_F(VoiceReceiving, VoiceIsHeardFromThoseInTheOwnChannelWhoMayTalk) {
    EXPECT_TRUE(is_heard(8));
    // Client 7 is the own one, 9 is in another channel and 99 is unknown.
    for (const ClientID other : {7, 9, 99}) EXPECT_FALSE(is_heard(other)) << other;

    for (const std::string property : {"client_input_muted", "client_away", "client_output_muted"}) {
        tell("notifyclientupdated clid=8 " + property + "=1");
        EXPECT_FALSE(is_heard(8)) << property;
        // Each property is put back, so that the next one is tested alone and the checks further
        // down begin with a talker who can be heard.
        tell("notifyclientupdated clid=8 " + property + "=0");
    }
    for (const auto mute : {CLIENT_OUTPUT_MUTED, CLIENT_OUTPUTONLY_MUTED}) {
        // The own mutes work as soon as they are set, without a flush to the server.
        handler->setClientSelfVariableAsInt(mute, 1);
        EXPECT_FALSE(is_heard(8));
        handler->setClientSelfVariableAsInt(mute, 0);
    }
    tell("notifychanneledited cid=1 reasonid=9 channel_needed_talk_power=20");
    EXPECT_FALSE(is_heard(8));
    // A talk power equal to the needed 20 is enough.
    tell("notifyclientupdated clid=8 client_talk_power=20");
    EXPECT_TRUE(is_heard(8));
    handler->set_clients_mute(true, std::vector<ClientID>{8}, nullptr);
    EXPECT_FALSE(is_heard(8));
}

TEST_F(VoiceReceiving, AnotherVersionOfCeltIsHeardOnlyWhereTheServerCouldNotHaveToldIt) {
    // Begins a new connection to a server of the given build and sends one packet of the given
    // codec version. The device is registered anew so that no talk is left from the call before.
    const auto hears_version = [&](std::uint32_t version, int build) {
        lose_connection();
        handler->unregisterPlaybackDevice();
        handler->registerPlaybackDevice("custom", "speaker");
        establish(concat("initserver acn=me aclid=7 pv=8 client_talk_power=0 virtualserver_version=v", build));
        const Bytes celt(80);
        handler->inPacket(received_voice({.data = celt, .codec = CODEC_CELT_MONO, .codec_version = version}, 8),
                          nullptr, 0);
        return of_client(8, CLIENT_FLAG_TALKING) == "1";
    };
    // From build 13965 on only version 1 is heard, while one build earlier version 0 is accepted
    // too.
    EXPECT_TRUE(hears_version(1, 13965));
    EXPECT_FALSE(hears_version(0, 13965));
    EXPECT_TRUE(hears_version(0, 13964));
}

TEST_F(VoiceReceiving, AWhisperNeedsLeaveAndTheHostHearsOfRefusalsOnceASecond) {
    voice_from(8, true);
    voice_from(9, true);
    voice_from(9, true);
    // The limit is kept for each client: 8 and 9 are both reported at 0 ms. The next whispers of 9
    // at 0 and 999 ms are swallowed, and the one at 1000 ms is reported again.
    clock.advance(999ms);
    voice_from(9, true);
    clock.advance(1ms);
    voice_from(9, true);
    EXPECT_THAT(events(), ElementsAre("IgnoredWhisper 8", "IgnoredWhisper 9", "IgnoredWhisper 9"));

    handler->setWhisperReceiveWhitelist(std::vector<ClientID>{99, 9});
    EXPECT_TRUE(is_heard(9, true));
    EXPECT_FALSE(is_heard(99, true));
    EXPECT_FALSE(is_heard(8, true));
    // Client id 0 admits everyone but adds no entry for 8, so 8 is heard and yet is not listed.
    handler->allowWhispersFrom(0);
    EXPECT_TRUE(is_heard(8, true));
    EXPECT_FALSE(handler->isWhisperReceiveWhitelisted(8));

    // There is no entry for 8 to remove. The general leave and the entry for 9 are separate, and 9
    // falls silent only when both are gone.
    EXPECT_EQ(handler->removeFromAllowedWhispersFrom(8), Error::invalid_client_id);
    EXPECT_EQ(handler->removeFromAllowedWhispersFrom(0), Error::ok);
    EXPECT_EQ(handler->removeFromAllowedWhispersFrom(9), Error::ok);
    EXPECT_FALSE(is_heard(9, true));
}

TEST_F(VoiceReceiving, VoiceAndWhisperOfOneClientAreReportedApart) {
    handler->allowWhispersFrom(8);
    voice_from(8, false, 30);
    voice_from(8);
    voice_from(8, true);
    // The second number tells voice (0) from whisper (1). Two voice packets make only one event.
    EXPECT_THAT(events(), ElementsAre("TalkStatusChange 1 0 8", "TalkStatusChange 1 1 8"));
    double deviation = 0;
    handler->getConnectionVariableAsDouble(8, CONNECTION_PING_DEVIATION, deviation);
    EXPECT_EQ(deviation, 10);

    // Losing the device ends both talks at once, in no fixed order. Neither the extra stop nor a
    // packet without a device adds an event.
    handler->unregisterPlaybackDevice();
    handler->clientStoppedTalking(8, false);
    voice_from(8);
    EXPECT_THAT(events(), testing::UnorderedElementsAre("TalkStatusChange 0 0 8", "TalkStatusChange 0 1 8"));
}

TEST_F(VoiceReceiving, ATalkerWhoMayNoLongerBeHeardEndsWithoutBeingWaitedFor) {
    const std::function<void()> causes[] = {
        [&] { tell("notifyclientupdated clid=8 client_input_hardware=0"); },
        [&] { tell("notifychanneledited cid=1 reasonid=9 channel_needed_talk_power=1"); },
        [&] { tell("notifyclientmoved ctid=2 clid=8"); },
        [&] { tell("notifyclientleftview cfid=1 clid=8"); },
        [&] { handler->set_clients_mute(true, std::vector<ClientID>{8}, nullptr); },
        [&] { lose_connection(); },
        [&] { handler->setClientSelfVariableAsInt(CLIENT_OUTPUTONLY_MUTED, 1), handler->updateSelfClient(nullptr); },
    };
    // Lets 8 talk for three frames, applies the cause and reports whether the talk ends within ten
    // periods of playback.
    const auto ends_soon = [&](const std::function<void()>& cause) {
        lose_connection();
        establish();
        for (int i = 0; i < 3; ++i) voice_from(8);
        cause();
        // Throws away the start of the talk and whatever the cause itself raised, so that only
        // what happens during playback counts.
        events();
        play(10);
        const bool has_ended = events() == Lines{"TalkStatusChange 0 0 8"};
        // Leaves 8 silent before the next cause is tried.
        is_heard(8);
        return has_ended;
    };
    // Without a cause ten periods are too few to end the talk, because playback waits for more
    // packets. This shows that the causes below cut that wait short.
    EXPECT_FALSE(ends_soon([] {}));
    for (const auto& cause : causes) EXPECT_TRUE(ends_soon(cause)) << &cause - causes;
}

TEST_F(VoiceReceiving, AGracefulShutdownPlaysWhatIsLeftAndHappensOnce) {
    voice_from(8);
    handler->setPlaybackShutdown();
    // Voice that comes after the request is no longer accepted, but what came before it is still
    // played.
    voice_from(8);
    EXPECT_THAT(events(), ElementsAre("TalkStatusChange 1 0 8"));

    Lines later;
    ASSERT_TRUE(eventually([&] {
        play(1);
        // Reading the events empties them, so those of each round are collected until both have
        // come.
        std::ranges::copy(events(), std::back_inserter(later));
        return later.size() >= 2;
    }));
    EXPECT_THAT(later, ElementsAre("TalkStatusChange 0 0 8", "PlaybackShutdownComplete"));
    EXPECT_EQ(own(CLIENT_OUTPUT_HARDWARE), "0");

    ASSERT_EQ(handler->registerPlaybackDevice("custom", "speaker"), Error::ok);
    // With no shutdown under way this call changes nothing, and 8 is still heard on the new
    // device.
    handler->playbackShutdownComplete();
    EXPECT_TRUE(is_heard(8));
    events();
    // With nobody talking the shutdown completes at once, and the second request finds nothing
    // left to shut down.
    handler->setPlaybackShutdown();
    handler->setPlaybackShutdown();
    EXPECT_THAT(events(), ElementsAre("PlaybackShutdownComplete"));
}

} // namespace
} // namespace com::zentravox::test
