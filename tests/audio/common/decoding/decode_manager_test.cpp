/*
 * Runs DecodeManager against a fixture that also plays the part of the playback engine: a packet
 * for a new talker makes the manager call back into the fixture, which keeps the sender it is
 * given. The tests then pull sound through the decoder in that sender, as an engine would, and ask
 * the manager who is left. Voice and whisper of one client have separate decoders, the whisper
 * under the negated client number.
 */
#include "audio/common/decode_manager.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "audio/common/playback_base.hpp"
#include "support/log_capture.hpp"
#include "support/manual_clock.hpp"
#include "support/voice_packets.hpp"

namespace com::zentravox::test {
namespace {

using Info = DecodeManager::Info_For_Sender_Data_Creation;

constexpr std::uint64_t connection = 9;

class Decoder_Manager : public testing::Test, audio::Playback_Base {
protected:
    // Runs while add_sound_data is still on the stack, so the isTalking call shows that the talker
    // is registered before the engine hears of it and that no lock is held which would block the
    // same thread.
    bool add_sender(Connection_ID id, audio::New_Sender sender) override {
        EXPECT_TRUE(manager.isTalking(id, client_of(sender.key))) << "the engine must be able to call back";
        senders.push_back(std::move(sender));
        return accepts;
    }

    // True means that this packet started a talker; a further packet for a running one gives
    // false.
    bool send(std::uint16_t client, bool whisper = false, const Info& info = {.valid = true}) {
        return manager.add_sound_data(connection, received_voice({frame, next_id++, CODEC_OPUS_VOICE}, client, whisper),
                                      info);
    }

    Bytes frame = opus_frames(tone(440, 48000, 960)).front();
    std::atomic<std::uint16_t> next_id = 0;
    bool accepts = true;
    std::vector<audio::New_Sender> senders;
    // Must stay above manager, which takes the clock in its initializer; members are initialized
    // in the order of their declaration.
    Manual_Clock clock;
    DecodeManager manager{this, false, true, clock};
};

TEST_F(Decoder_Manager, voice_and_whisper_are_two_talkers_that_each_start_once) {
    EXPECT_TRUE(send(5));
    EXPECT_FALSE(send(5));
    EXPECT_TRUE(send(5, true));
    ASSERT_EQ(senders.size(), 2U);
    // Two voice frames at 60 units each; the whisper frame went to the other decoder.
    EXPECT_EQ(senders[0].decoder->getUnitsInJitter(), 120);
    EXPECT_EQ(senders[1].key, -5);

    manager.removeClient(connection, 5);
    // The whisper decoder is still there, and isTalking counts either of the two.
    EXPECT_TRUE(manager.isTalking(connection, 5));
    manager.removeClient(connection, -5);
    EXPECT_FALSE(manager.isTalking(connection, 5));
    EXPECT_TRUE(send(5));
}

TEST_F(Decoder_Manager, limits_the_volume_and_the_buffering) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        Info info;
        float volume_db;
        int buffer_ms;
    } cases[]{
        {{true, 50, false, 12.5, 80}, 40, 250},
        {{true, -45, true, 16, 16}, -30, 64},
        {{true, 3, false, nan, 10.2}, 3, 40},
    };
    // Each case needs a new client, because volume and buffering reach the engine with the sender,
    // which is made at the start of a talker.
    for (std::uint16_t client = 1; const auto& expected : cases) {
        ASSERT_TRUE(send(client++, false, expected.info));
        EXPECT_EQ(senders.back().volume_db, expected.volume_db);
        EXPECT_EQ(senders.back().buffer_ms, expected.buffer_ms);
        EXPECT_EQ(senders.back().priority_speaker, expected.info.priority_speaker);
    }
}

TEST_F(Decoder_Manager, an_unknown_refused_or_empty_start_leaves_no_decoder) {
    EXPECT_FALSE(send(1, false, {.valid = false}));
    // The refusal comes after the talker was registered for the callback, so the manager has to
    // take it out again.
    accepts = false;
    EXPECT_FALSE(send(2));
    accepts = true;
    frame.clear();
    EXPECT_FALSE(send(3));
    for (const std::uint16_t client : {1, 2, 3}) EXPECT_FALSE(manager.isTalking(connection, client));
}

TEST_F(Decoder_Manager, a_decoder_stays_until_it_is_played_out_or_ended) {
    for (const std::uint16_t client : {1, 2, 3}) send(client), send(client, true);
    EXPECT_FALSE(manager.removeClientIfEmpty(connection, 1));
    // One frame was queued, so one pull empties the decoder and lets it be removed.
    senders[0].decoder->getDecodedData(1);
    EXPECT_TRUE(manager.removeClientIfEmpty(connection, 1));

    manager.notifyAboutEndOfClientTransmission(connection, 2, false);
    EXPECT_TRUE(manager.removeClientIfEmpty(connection, 2));
    EXPECT_FALSE(manager.removeClientIfEmpty(connection, -2));
    manager.notifyAboutEndOfClientTransmission(connection, 2, true);
    EXPECT_TRUE(manager.removeClientIfEmpty(connection, -2));

    manager.notifyAboutEndOfAllTransmission(connection + 1);
    EXPECT_FALSE(manager.removeClientIfEmpty(connection, 3));
    manager.notifyAboutEndOfAllTransmission(connection);
    EXPECT_TRUE(manager.removeClientIfEmpty(connection, 3));

    const Log_Capture log;
    // Client 3 went away with the call above. Removing it again still returns true and leaves only
    // a log entry.
    EXPECT_TRUE(manager.removeClient(connection, 3));
    EXPECT_TRUE(log.contains("removing an invalid client."));
}

TEST_F(Decoder_Manager, a_stale_decoder_is_ended_and_left_for_the_engine_to_remove) {
    send(1);
    clock.advance(std::chrono::seconds(5));
    // Nothing was pulled for five seconds, so this packet ends the decoder, but the entry stays
    // until the engine has seen endOfTransmission.
    send(1);
    EXPECT_TRUE(manager.isTalking(connection, 1));
    EXPECT_TRUE(senders[0].decoder->getDecodedData(1).endOfTransmission);
}

TEST_F(Decoder_Manager, reports_the_statistics_of_normal_voice_only) {
    send(1);
    send(2, true);
    // The first pull plays the one frame; the other two find nothing and are concealed, which
    // gives the count of 2.
    for (int i = 0; i < 3; ++i) senders[0].decoder->getDecodedData(1);
    int count = -1;
    EXPECT_FALSE(manager.getUnrequestedInterpolations(connection, 2, &count));
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(manager.getUnrequestedInterpolations(connection, 1, &count));
    EXPECT_EQ(count, 2);
}

TEST_F(Decoder_Manager, several_threads_can_feed_one_talker_across_the_wrap) {
    // The 100 packets use the ids 65500 to 65535 and then 0 to 63.
    next_id = 65500;
    {
        // The threads join when the array leaves this inner block, so the checks below run after
        // the last packet is in.
        std::array<std::jthread, 5> workers;
        for (auto& worker : workers) {
            worker = std::jthread([&] {
                for (int i = 0; i < 20; ++i) send(1);
            });
        }
    }
    ASSERT_EQ(senders.size(), 1U);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(senders[0].decoder->getDecodedData(1).interpolated) << i;
}

} // namespace
} // namespace com::zentravox::test
