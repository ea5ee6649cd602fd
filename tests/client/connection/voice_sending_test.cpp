/*
 * Sends voice as the capturing side would and examines the packets that reach the server: their
 * numbers, targets, encryption and latency. An empty frame ends a transmission, and asking whether
 * to generate voice also brings a changed whisper target into use, so the order of say, pause and
 * generates decides what a packet carries. Other tests cover the conditions under which voice is
 * sent at all, the local test modes and the talk status shown to the host.
 */
#include "audio/playback/manager/playback_manager.hpp"
#include "connection_fixture.hpp"
#include "support/voice_packets.hpp"

namespace com::zentravox::test {
namespace {

struct VoiceSending : Connection_Fixture {
    // Without input hardware no voice would be generated, so it is switched on before any
    // connection exists.
    VoiceSending() { handler->setClientSelfVariableAsInt(CLIENT_INPUT_HARDWARE, 1); }

    Error say() { return handler->sendSoundPacket(frame, CODEC_OPUS_VOICE); }
    Error pause() { return handler->sendSoundPacket({}, CODEC_OPUS_VOICE); }
    bool generates() { return handler->should_generate_voice_data(false).send_voice; }

    /// Each packet that the server got as its number, its targets, and whether it ends a transmission.
    Lines packets() {
        Lines lines;
        for (const IncomingVoicePacket& voice : voices()) {
            std::string& line = lines.emplace_back(concat(voice.getVoiceDataFromChunkID()));
            // A whisper has to be parsed again as its own packet type before its targets can be
            // read.
            if (voice.is_whisper()) line += targets_of(IncomingVoiceWhisperPacket(IncomingPacket(voice)));
            if (voice.getVoiceData().empty()) line += " end";
        }
        return lines;
    }

    static std::string targets_of(const IncomingVoiceWhisperPacket& whisper) {
        // A whisper names either a group or lists of channels and clients, so the lists are read
        // only when it is not a group.
        if (!whisper.isChannelClientTarget()) return concat(" group ", whisper.getWhisperGroupID());
        return ' ' + testing::PrintToString(whisper.getWhisperChannelList()) +
               testing::PrintToString(whisper.getWhisperClientList());
    }

    const Bytes frame = opus_frames(tone(440, 48000, 960)).at(0);
};

TEST_F(VoiceSending, SilenceEndsATransmissionAndThenOnlyCounts) {
    EXPECT_EQ(say(), Error::not_connected);
    establish();
    // A pause counts even if it is not sent. The first takes 1 and the one after the end takes 4,
    // so the server sees 2, 3 and 5. The refused call before the connection took no number.
    pause(), say(), pause(), pause(), say();
    EXPECT_THAT(packets(), ElementsAre("2", "3 end", "5"));
}

TEST_F(VoiceSending, TheOwnChannelDecidesOnEncryption) {
    establish();
    say();
    tell("notifyclientmoved ctid=2 clid=7");
    say();
    // Editing channel 1 has no effect any more, because the own client has moved to channel 2;
    // only the edit of channel 2 puts voice in the clear again.
    tell("notifychanneledited cid=1 reasonid=9 channel_codec_is_unencrypted=1");
    say();
    tell("notifychanneledited cid=2 reasonid=9 channel_codec_is_unencrypted=1");
    say();
    std::vector<bool> in_clear;
    for (const auto& voice : voices()) in_clear.push_back(voice.isUnencrypted());
    EXPECT_THAT(in_clear, ElementsAre(true, false, false, true));
}

TEST_F(VoiceSending, OnlyTheFirstFivePacketsOfASpurtTellTheLatency) {
    establish();
    run_for(7s);
    for (int i = 0; i < 6; ++i) say();
    // Falling silent starts the count again, so the seventh packet tells its latency although the
    // sixth did not.
    handler->talkStatusChanged(TALK_STATUS_SILENT);
    say();
    std::vector<bool> told;
    for (const auto& voice : voices()) told.push_back(voice.getLatencyDeviation() != no_latency_deviation);
    EXPECT_THAT(told, ElementsAre(true, true, true, true, true, false, true));
}

TEST_F(VoiceSending, ANewTargetTakesEffectBetweenTransmissions) {
    establish();
    say();
    // The counts divide the list of ids: the first one is channel 2, the other two are clients 8
    // and 9.
    tell("setwhisperlist cidc=1 clidc=2 id=2|id=8|id=9");
    // The change is reported once. Packet 2 still ends the old transmission without targets, and
    // packet 3 is the first to whisper.
    EXPECT_TRUE(handler->should_generate_voice_data(true).talk_settings_changed);
    EXPECT_FALSE(handler->should_generate_voice_data(true).talk_settings_changed);
    pause(), say(), pause();

    // A list of 65 channels is refused and the target before it stays, as packets 5 and 6 show.
    EXPECT_EQ(handler->setWhisperList(std::vector<ChannelID>(65, 1), {}, false), Error::invalid_parameter_size);
    generates(), say(), pause();

    // Although it counts as talking, nothing is under way that the old target would have to hear the end of.
    handler->setGroupWhisperTarget(GROUPWHISPERTYPE_ALLCLIENTS, GROUPWHISPERTARGETMODE_ALL, 77);
    handler->should_generate_voice_data(true);
    // The first pause only takes number 7, so the group is addressed from packet 8 on.
    pause(), say(), pause();

    // An empty list from the host leaves nobody to hear: numbers 10 and 11 are used up without a
    // packet. An empty list from the server returns to plain voice, which is packet 12.
    handler->setWhisperList({}, {}, false);
    generates(), say(), pause();
    tell("setwhisperlist cidc=0 clidc=0");
    generates(), say();
    EXPECT_THAT(packets(), ElementsAre("1", "2 end", "3 { 2 }{ 8, 9 }", "4 { 2 }{ 8, 9 } end", "5 { 2 }{ 8, 9 }",
                                       "6 { 2 }{ 8, 9 } end", "8 group 77", "9 group 77 end", "12"));
}

TEST_F(VoiceSending, NeedsAMicrophoneThatIsOnAndEnoughTalkPower) {
    log_in();
    // Being logged in is not enough; voice is generated only once the connection is fully
    // established.
    EXPECT_FALSE(generates());
    lose_connection();
    establish();
    EXPECT_TRUE(generates());

    for (const auto hindrance : {CLIENT_AWAY, CLIENT_INPUT_MUTED, CLIENT_OUTPUT_MUTED, CLIENT_INPUT_DEACTIVATED}) {
        handler->setClientSelfVariableAsInt(hindrance, 1);
        const auto decision = handler->should_generate_voice_data(false);
        EXPECT_FALSE(decision.send_voice);
        // Talking into a muted microphone is the one hindrance reported as muted talk.
        EXPECT_EQ(decision.muted_talk, hindrance == CLIENT_INPUT_MUTED);
        handler->setClientSelfVariableAsInt(hindrance, 0);
    }
    // The own talk power is enough for 10 but not for 11, and being made a talker then lifts the
    // requirement.
    tell("notifychanneledited cid=1 reasonid=9 channel_needed_talk_power=10");
    EXPECT_TRUE(generates());
    tell("notifychanneledited cid=1 reasonid=9 channel_needed_talk_power=11");
    EXPECT_FALSE(generates());
    tell("notifyclientupdated clid=7 client_is_talker=1");
    EXPECT_TRUE(generates());
}

TEST_F(VoiceSending, TheTestModeChoosesBetweenTheServerAndTheOwnPlayback) {
    add_device("speaker");
    const auto& decoders = runtime.audio->playback_manager().decode_manager();
    handler->setLocalTestMode(LOCAL_TEST_LOOPBACK_AND_SEND);
    EXPECT_TRUE(generates());
    connect();
    // The loopback mode accepts voice before the connection is established, but nothing goes to
    // the server yet.
    EXPECT_EQ(say(), Error::ok);
    pause();
    EXPECT_THAT(packets(), IsEmpty());
    handler->stopConnection("");

    establish();
    for (const auto mode : {LOCAL_TEST_TALK_STATUS_ONLY, LOCAL_TEST_LOOPBACK_ONLY, LOCAL_TEST_LOOPBACK_AND_SEND}) {
        ASSERT_EQ(handler->registerPlaybackDevice("custom", "speaker"), Error::ok);
        handler->setLocalTestMode(mode);
        say();
        // The comparison is between a count and a truth value: one packet in the mode that sends,
        // none in the others. The own voice is played back under client id 0.
        EXPECT_EQ(packets().size(), mode == LOCAL_TEST_LOOPBACK_AND_SEND);
        EXPECT_EQ(decoders.isTalking(handler_id, 0), mode != LOCAL_TEST_TALK_STATUS_ONLY);
        // Ends the looped talk, so that the next mode starts in silence.
        handler->unregisterPlaybackDevice();
    }
}

TEST_F(VoiceSending, TheHostHearsOfTheOwnTalkStatus) {
    establish();
    handler->talkStatusChanged(TALK_STATUS_TALKING);
    EXPECT_EQ(own(CLIENT_FLAG_TALKING), "1");
    handler->setWhisperList({}, std::vector<ClientID>{8}, false);
    // Brings the whisper target into use, so the next status is reported with a 1 for whisper.
    generates();
    // Muted talking reaches the host as status 2, but the own talking flag goes back to 0.
    handler->talkStatusChanged(TALK_STATUS_MUTED_TALKING);
    EXPECT_EQ(own(CLIENT_FLAG_TALKING), "0");
    EXPECT_THAT(events(), ElementsAre("TalkStatusChange 1 0 7", "TalkStatusChange 2 1 7"));
}

} // namespace
} // namespace com::zentravox::test
