#include "server/host/voice_streamer.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "strings/concat.hpp"
#include "support/manual_clock.hpp"
#include "support/voice_packets.hpp"

namespace com::zentravox::server {
namespace {

using namespace std::chrono_literals;
using namespace testing;

class Voice_Streamer : public Test, public ServerLibEventInterface {
protected:
    void onClientStartTalking(std::uint64_t server, ClientID client) override {
        events.push_back(concat("start ", server, '/', client));
    }
    void onClientStopTalking(std::uint64_t server, ClientID client) override {
        events.push_back(concat("stop ", server, '/', client));
    }
    void onVoiceData(VoiceBatchSource source) override {
        while (const auto entry = source()) {
            periods.push_back(concat(entry->serverID, '/', entry->clientID, ' ', entry->size, '@', entry->frequency));
            heard.insert(heard.end(), entry->data, entry->data + entry->size);
        }
    }

    void send(std::uint64_t server, ClientID client, std::uint16_t number, Byte_View frame, bool whisper = false,
              CodecType codec = CODEC_OPUS_VOICE) {
        Voice_Content voice{};
        voice.voice_packet_id = number;
        voice.codec = codec;
        voice.data = frame;
        streamer.decoders().add_sound_data(server, test::received_voice(voice, client, whisper), {.valid = true});
    }

    void run_for(Clock::duration time, Clock::duration step = 10ms) {
        for (; time > 0ms; time -= step) {
            clock.advance(step);
            streamer.run_pass();
        }
    }

    static Bytes loud_frame(int channels) {
        std::vector<std::int16_t> sound(960 * channels);
        for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = i % 100 < 50 ? 8000 : -8000;
        return test::opus_frames(sound, channels).front();
    }

    const Bytes frame = loud_frame(1);
    std::vector<std::string> events;
    std::vector<std::string> periods;
    Bytes heard;
    test::Manual_Clock clock;
    VoiceStreamer streamer{*this, clock};
};

TEST_F(Voice_Streamer, KeepsThePaceOfTheTalkerWhenItsPassesAreLate) {
    constexpr int frames = 13 * 20;
    int sent = 0;
    for (auto time = 0ms; time < frames * 20ms; time += 13ms) {
        for (; sent * 20ms <= time + 60ms; ++sent) send(1, 7, sent, frame);
        run_for(13ms, 13ms);
    }
    EXPECT_THAT(periods, AllOf(SizeIs(frames), Each("1/7 1920@48000")));
    EXPECT_THAT(events, ElementsAre("start 1/7"));
}

TEST_F(Voice_Streamer, EndsASpurtThatBreaksOffOnlyAfterASilence) {
    for (int number = 0; number < 3; ++number) send(1, 7, number, frame);
    run_for(120ms);
    EXPECT_THAT(events, ElementsAre("start 1/7"));
    run_for(300ms);
    EXPECT_THAT(events, ElementsAre("start 1/7", "stop 1/7"));

    periods.clear();
    run_for(100ms);
    EXPECT_THAT(periods, IsEmpty());
    send(1, 7, 3, frame);
    streamer.stop();
    EXPECT_THAT(events, ElementsAre("start 1/7", "stop 1/7", "start 1/7", "stop 1/7"));
}

TEST_F(Voice_Streamer, PullsTheOldestFirstAndNamesAWhispererByItsId) {
    send(2, 7, 0, frame, /*whisper*/ true);
    send(1, 3, 0, frame);
    run_for(20ms);
    EXPECT_THAT(periods, ElementsAre(StartsWith("2/7 "), StartsWith("1/3 ")));
    run_for(1s);
    EXPECT_THAT(events, ElementsAre("start 2/7", "start 1/3", "stop 2/7", "stop 1/3"));
}

TEST_F(Voice_Streamer, DeliversAStereoTalkerInMonoFromTheFirstPull) {
    for (int number = 0; number < 5; ++number) send(1, 7, number, loud_frame(2), false, CODEC_OPUS_MUSIC);
    run_for(1s);
    EXPECT_THAT(periods, Each("1/7 1920@48000"));
    EXPECT_THAT(heard, Contains(Ne(0)));
}

TEST_F(Voice_Streamer, PacketsNumberedFarAheadDoNotKeepASpurtOpen) {
    send(1, 7, 0, frame);
    run_for(40ms);
    for (int second = 1; second < 100; ++second) send(1, 7, second * 50, frame);
    run_for(4s);
    EXPECT_THAT(events, ElementsAre("start 1/7"));
    run_for(2s);
    EXPECT_THAT(events, ElementsAre("start 1/7", "stop 1/7"));
}

} // namespace
} // namespace com::zentravox::server
