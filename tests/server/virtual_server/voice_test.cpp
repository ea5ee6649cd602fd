#include <atomic>
#include <future>
#include <thread>

#include "audio/common/decode_manager.hpp"
#include "audio/common/playback_base.hpp"
#include "server/virtual_server/fixture.hpp"
#include "server/virtual_server/voice/voice_timeline.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

constexpr std::uint8_t speech[] = {0x78, 0xa1, 0xb2, 0xc3};

/// The whisper with this number is one of those whose failure is reported.
constexpr std::uint16_t reported = 15;

Voice_Content frame(std::uint16_t number = 0x0102) {
    return {.data = speech, .voice_packet_id = number, .codec = CODEC_OPUS_VOICE};
}

class Voice : public Running_Server {
protected:
    static void talk(Test_Client& talker) { talker.say({frame(), talker.id}); }

    static void whisper(Test_Client& talker, const std::vector<ChannelID>& channels,
                        const std::vector<ClientID>& clients, std::uint16_t number = 0) {
        talker.say(OutgoingVoiceWhisperPacket(frame(number), talker.id, channels, clients));
    }

    /// Who has got a packet since the last call, once for each packet.
    std::vector<ClientID> hearers() {
        std::vector<ClientID> ids;
        for (Test_Client& client : network.clients) ids.insert(ids.end(), client.take_voice().size(), client.id);
        return ids;
    }

    /// All but the tag and the packet ID, which are the connection's to fill in.
    static Bytes body_of(const OutgoingVoicePacket& packet) {
        return to_bytes(packet.getPacketData().subspan(wire::type_offset(Role::server)));
    }
};

TEST_F(Voice, ListenersGetTheTalkersBytes) {
    ann.say({frame(), ann.id});
    ann.say({Voice_Content{speech, 7, CODEC_OPUS_MUSIC, 0, 2, true, 9}, ann.id});
    ann.say({Voice_Content{.voice_packet_id = 9, .codec = CODEC_OPUS_VOICE}, ann.id});
    whisper(ann, {1}, {2}, 0x0a0b);

    for (Test_Client* listener : {&bob, &eve}) {
        std::vector<Bytes> bodies;
        for (const auto& packet : listener->take_voice()) bodies.push_back(body_of(packet));
        EXPECT_THAT(bodies,
                    ElementsAre(Bytes{0x00, 1, 2, 0, 1, 4, 0x78, 0xa1, 0xb2, 0xc3},
                                Bytes{0xd0, 0, 7, 0, 1, 5, 2, 0x78, 0xa1, 0xb2, 0xc3, 9}, Bytes{0x00, 0, 9, 0, 1, 4},
                                Bytes{0x01, 0x0a, 0x0b, 0, 1, 4, 0x78, 0xa1, 0xb2, 0xc3}));
    }
}

TEST_F(Voice, MutesAbsenceAndMissingHardwareDecideWhoHears) {
    const struct {
        Test_Client& client;
        std::string command;
        std::vector<ClientID> hearers;
    } steps[] = {
        {ann, "clientupdate client_output_muted=1", {2, 3}},
        {ann, "clientupdate client_away=1", {}},
        {ann, "clientupdate client_away=0 client_input_muted=1", {}},
        {ann, "clientupdate client_input_muted=0 client_input_hardware=0", {}},
        {ann, "clientupdate client_input_hardware=1", {2, 3}},
        {ann, "clientmute clid=2", {2, 3}},
        {bob, "clientupdate client_away=1 client_input_muted=1", {2, 3}},
        {bob, "clientupdate client_output_muted=1", {3}},
        {bob, "clientupdate client_output_muted=0 client_output_hardware=0", {3}},
        {bob, "clientupdate client_output_hardware=1", {2, 3}},
        {eve, "clientmute clid=1", {2}},
        {eve, "clientunmute clid=1", {2, 3}},
        {eve, "clientmove cid=2 clid=0", {2}},
        {bob, "clientdisconnect", {}},
    };
    for (const auto& [client, command, expected] : steps) {
        client.send(command);
        talk(ann);
        EXPECT_EQ(hearers(), expected) << command;
        whisper(ann, {1}, {});
        EXPECT_EQ(hearers(), expected) << command;
    }
}

TEST_F(Voice, AGroupWhisperReachesTheChannelsOfItsMode) {
    // Channel 2 holds 3 and 6; 3 holds 4, which holds 7, which holds 8. The talker is in 4.
    for (const auto* place : {"cpid=2", "cpid=4", "cpid=7"})
        ann.send(concat("channelcreate channel_flag_permanent=1 channel_name=sub ", place));
    std::map<ClientID, ChannelID> places;
    for (ChannelID channel = 2; channel <= 8; ++channel) places[join_in(channel, "Joe").id] = channel;
    places[bob.id] = places[eve.id] = 1;
    ann.send("clientmove cid=4 clid=0");

    const std::pair<std::uint8_t, std::vector<ChannelID>> cases[] = {
        {GROUPWHISPERTARGETMODE_ALL, {1, 1, 2, 3, 4, 5, 6, 7, 8}},
        {GROUPWHISPERTARGETMODE_CURRENTCHANNEL, {4}},
        {GROUPWHISPERTARGETMODE_PARENTCHANNEL, {3}},
        {GROUPWHISPERTARGETMODE_ALLPARENTCHANNELS, {2, 3}},
        {GROUPWHISPERTARGETMODE_CHANNELFAMILY, {4, 7, 8}},
        {GROUPWHISPERTARGETMODE_ANCESTORCHANNELFAMILY, {2, 3, 4, 6, 7, 8}},
        {GROUPWHISPERTARGETMODE_SUBCHANNELS, {7}},
        {GROUPWHISPERTARGETMODE_UNKNOWN, {}},
    };
    const auto reached = [&](std::uint8_t type, std::uint8_t mode) {
        ann.say(OutgoingVoiceWhisperPacket(frame(), ann.id, Whisper_Group{type, mode}));
        std::vector<ChannelID> channels;
        for (const ClientID hearer : hearers()) channels.push_back(places.at(hearer));
        return channels;
    };
    for (const auto& [mode, channels] : cases)
        EXPECT_EQ(reached(GROUPWHISPERTYPE_ALLCLIENTS, mode), channels) << int{mode};
    EXPECT_THAT(reached(GROUPWHISPERTYPE_CHANNELCOMMANDER, GROUPWHISPERTARGETMODE_ALL), IsEmpty());

    server->moveChannel(4, 5, 0);
    EXPECT_THAT(reached(GROUPWHISPERTYPE_ALLCLIENTS, GROUPWHISPERTARGETMODE_ANCESTORCHANNELFAMILY),
                ElementsAre(4, 5, 7, 8));
}

TEST_F(Voice, AWhisperReachesItsChannelsInALargeTreeThatChangesAroundThem) {
    for (int made = 0; made < 600; ++made)
        ann.send(concat("channelcreate channel_flag_permanent=1 cpid=5 channel_name=", made));
    // Channels 10, 266 and 522 keep their routes in one part of the table.
    const ClientID joe = join_in(10, "Joe").id;
    const ClientID kim = join_in(266, "Kim").id;
    ASSERT_EQ(server->deleteChannel(522, false), Error::ok);
    ann.send("channelcreate channel_flag_permanent=1 cpid=266 channel_name=new");

    whisper(ann, {10, 266, 522}, {});
    EXPECT_THAT(hearers(), ElementsAre(joe, kim));
}

TEST_F(Voice, AWhisperThatGoesNowhereIsReportedNowAndThen) {
    whisper(ann, {5, 99}, {1, 99}, reported - 1);
    EXPECT_THAT(ann.take(), IsEmpty());
    whisper(ann, {5, 99}, {1, 99}, reported);
    EXPECT_THAT(ann.take(), ElementsAre("error id=1804 msg=no\\swhisper\\stargets\\sfound"));

    // The talker must not learn that it is muted.
    bob.send("clientmute clid=1");
    whisper(ann, {}, {2}, reported);
    EXPECT_THAT(ann.take(), IsEmpty());
    EXPECT_THAT(hearers(), IsEmpty());
}

TEST_F(Voice, AWhisperToTooManyReachesNobody) {
    server->setVirtualServerVariableAsInt(VIRTUALSERVER_MIN_CLIENTS_IN_CHANNEL_BEFORE_FORCED_SILENCE, 2);
    server->flushVirtualServerVariable();
    forget();
    whisper(ann, {}, {2, 2}, reported);
    whisper(ann, {1, 1}, {2}, reported - 1);
    whisper(ann, {1, 1}, {2}, reported);
    EXPECT_THAT(hearers(), ElementsAre(2));
    EXPECT_THAT(
        ann.take(),
        ElementsAre(AllOf(
            StartsWith("error id=1803 "),
            EndsWith(
                "Targeted:\\s2,\\sallowed\\sby\\sVIRTUALSERVER_MIN_CLIENTS_IN_CHANNEL_BEFORE_FORCED_SILENCE:\\s2"))));
}

TEST_F(Voice, WebClientsGetVoiceOnAMediaClockButNoWhispers) {
    Test_Client& browser = join_from_web("Web");
    ann.say({frame(10), ann.id}, 500);
    ann.say({Voice_Content{.voice_packet_id = 11, .codec = CODEC_OPUS_VOICE}, ann.id}, 501);
    ann.say({frame(50), ann.id}, 502);
    ann.say({frame(51), ann.id}, 503);
    whisper(ann, {1}, {});

    std::vector<std::string> packets;
    for (const auto& packet : browser.take_voice())
        packets.push_back(
            concat(packet.getPacketID(), " ", packet.relay().timestamp / 960, " ", packet.relay().burst_marker));
    EXPECT_THAT(packets, ElementsAre("500 10 0", "501 11 0", "502 50 501", "503 51 0"));

    browser.post("dummy_sender_report_received", true);
    work();
    using testing::FieldsAre;
    EXPECT_THAT(browser.sender_reports,
                ElementsAre(FieldsAre(1, 51 * 960, 4, 12), FieldsAre(2, 0, 0, 0), FieldsAre(3, 0, 0, 0)));
    forget();
    talk(browser);
    EXPECT_THAT(hearers(), ElementsAre(1, 2, 3));
}

TEST(VoiceTimeline, RunsOnAcrossTheWrapOfThePacketIDs) {
    const Clock::time_point start;
    for (const auto now : {start + 1310s, start + 1311s}) {
        server::VoiceTrafficStatistic timeline(start);
        EXPECT_EQ(timeline.stamp({0, 65535, 1}, now).timestamp, 65535U * 960);
        EXPECT_EQ(timeline.stamp({0, 0, 1}, now).timestamp, 65536U * 960);
    }
}

TEST_F(Voice, TheTickKeepsTheTalkingFlagAndTheIdleTime) {
    clock.advance(10s);
    talk(ann);
    tick(10ms);
    EXPECT_EQ(client_property(ann, CLIENT_FLAG_TALKING), "1");
    tick(250ms);
    tick(50ms);
    EXPECT_EQ(client_property(ann, CLIENT_FLAG_TALKING), "1") << "the last tick came too soon to count";
    tick(60ms);
    EXPECT_EQ(client_property(ann, CLIENT_FLAG_TALKING), "0");
    bob.send("getconnectioninfo clid=1");
    EXPECT_THAT(bob.take(), ElementsAre(EndsWith(" connection_idle_time=370")));
}

TEST_F(Voice, TheHostsDecodersGetWhatIsLetThrough) {
    struct Engine : audio::Playback_Base {
        bool add_sender(Connection_ID server, audio::New_Sender sender) override {
            talkers.emplace_back(server, sender.key);
            return true;
        }
        std::vector<std::pair<Connection_ID, Talker_Key>> talkers;
    } engine;
    DecodeManager decoders(&engine, false, true, clock);
    server->setDecodeManager(&decoders);

    eve.send("clientupdate client_input_muted=1");
    talk(eve);
    talk(ann);
    whisper(bob, {}, {1});
    EXPECT_THAT(engine.talkers, ElementsAre(std::pair(server_id, 1), std::pair(server_id, -2)));
    server->setDecodeManager(nullptr);
}

TEST_F(Voice, GoesOnWhileACallbackHoldsTheServerLock) {
    // The callback returns only when the voice has gone through, however long that takes.
    std::future<void> talker;
    host.once("channelCreate", [&] {
        talker = std::async(std::launch::async, [&] {
            talk(bob);
            whisper(bob, {}, {3});
        });
        EXPECT_EQ(talker.wait_for(patience), std::future_status::ready);
        EXPECT_THAT(hearers(), ElementsAre(1, 3, 3));
    });
    EXPECT_EQ(ann.send("channelcreate channel_name=Den"), Error::ok);
}

TEST_F(Voice, TheServerChangesAndStopsUnderLoad) {
    // The UDP transport dies with the server, and would wait for its own threads; so these come in from the side.
    std::atomic<unsigned> routed = 0;
    std::vector<std::jthread> talkers;
    for (const ClientID id : {ann.id, ann.id, bob.id, eve.id}) {
        talkers.emplace_back([&, id, server = server](std::stop_token stop) {
            const IncomingVoicePacket voice(Role::server, to_bytes(OutgoingVoicePacket(frame(), id).getPacketData()));
            const IncomingVoiceWhisperPacket whisper(
                Role::server,
                to_bytes(OutgoingVoiceWhisperPacket(frame(), id, Whisper_Group{GROUPWHISPERTYPE_ALLCLIENTS})
                             .getPacketData()));
            for (; !stop.stop_requested(); ++routed) {
                server->routeVoicePacket(voice);
                server->routeWhisperPacket(whisper);
                std::this_thread::sleep_for(50us);
            }
        });
    }
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(eventually([&, before = routed.load()] { return routed > before + 8; }));
        server->clientMove(std::array{ann.id, bob.id}, round % 2 == 0 ? 5 : 1);
        tick(101ms);
    }
    server->stop();
    EXPECT_THAT(hearers(), Not(IsEmpty()));
    ASSERT_TRUE(eventually([&, before = routed.load()] { return routed > before + 100; }));
    EXPECT_THAT(hearers(), IsEmpty());
}

} // namespace
} // namespace com::zentravox::test
