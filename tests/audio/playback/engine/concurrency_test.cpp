/*
 * Exercises the engine while its hooks call back into it, other threads feed it and talkers end in
 * the middle of a pass. The first three tests each pin down one interleaving by acting from inside
 * a hook during a render. The last runs a device thread, a network thread and the test's own
 * thread against meddling hooks, and then checks that starts and stops balance.
 */
#include <thread>

#include "engine_fixture.hpp"

namespace com::zentravox::test {
namespace {

TEST_F(Engine, a_hook_can_wait_for_a_talker_to_arrive_and_can_call_the_engine) {
    bool first = true;
    start({[&](auto...) {
        // The hook runs again for later talkers and passes; only its first call may add any.
        if (!std::exchange(first, false)) return;
        // The join makes the pass wait for another thread's call, which would deadlock if the
        // engine ran hooks under a lock that adding a talker needs.
        std::jthread([&] { EXPECT_TRUE(talk(2, 20)); }).join();
        EXPECT_TRUE(talk(3, 3));
        EXPECT_EQ(engine->set_config_value(id, "volume_modifier", "0"), Error::ok);
    }});
    talk(1, 100);
    EXPECT_EQ(sample(), 100);
    // Talkers added during a pass are heard from the next one: 100 + 20 + 3.
    EXPECT_EQ(sample(), 123);
}

TEST_F(Engine, what_a_hook_ends_is_freed_after_the_pass_and_not_by_it) {
    auto decoder = std::make_shared<Scripted_Decoder>();
    const std::weak_ptr watched = decoder;
    start({[&](auto...) {
        rig->manager.unregister_device(&connection);
        // Nothing announces a pass of the playback thread that frees nothing, so it is given time for a few.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The pass that called this hook has not returned yet, so the decoder must outlive its
        // removal.
        EXPECT_FALSE(watched.expired());
    }});
    // Moved, so that the test keeps no reference of its own and the weak pointer shows when the
    // engine lets go.
    engine->add_sender(id, {1, std::move(decoder)});
    talk(2, 100);
    rig->render();
    EXPECT_EQ(connection.stopped.next(), 1);
    EXPECT_EQ(connection.stopped.next(), 2);
    // The release comes from another thread some time after the pass, hence the polling.
    EXPECT_TRUE(eventually([&] { return watched.expired(); }));
    rig->render();
    EXPECT_EQ(rig->result, Error::no_playback_device_available);
}

TEST_F(Engine, a_talker_who_starts_again_during_the_last_pass_is_reported_as_stopped_first) {
    const Bytes frame = opus_frames(tone(440, 48000, 960)).front();
    const auto packet = received_voice({frame, 0, CODEC_OPUS_VOICE}, 4);
    bool restarted = false;
    start({[&](auto...) {
        // The talker's last sound is still being processed although it no longer counts as
        // talking; that is the moment to restart it.
        if (restarted || rig->decoders->isTalking(id, 4)) return;
        restarted = rig->receive(packet);
        // The old end must be posted by now, or a listener would take it for the end of the new
        // talk.
        EXPECT_FALSE(connection.stopped.empty());
    }});
    rig->receive(packet);
    // Bounded, so that a missed restart fails the test and does not hang it.
    for (int i = 0; i < 20 && !restarted; ++i) rig->render();
    EXPECT_EQ(connection.stopped.next(), 4);
    EXPECT_TRUE(connection.stopped.empty());
    EXPECT_TRUE(rig->decoders->isTalking(id, 4));
}

TEST_F(Engine, talkers_waves_and_settings_can_come_and_go_while_hooks_call_back) {
    constexpr int rounds = 300;
    const std::string short_wave = wave_of(10, 500);
    const std::string long_wave = wave_of(20, 48000 * 5);
    const Bytes frame = opus_frames(tone(440, 48000, 960)).front();
    const ZVX_VECTOR position{1, 0, 1};

    std::atomic<std::uint64_t> newest_wave = 0;
    std::atomic<unsigned> calls = 0;
    const auto meddle = [&](auto...) {
        const unsigned call = ++calls;
        // Ids run from 0 to 7 while talkers use 1 to 7, so some calls name a client who never
        // talks.
        engine->set_client_priority_speaker(id, call % 8, call % 3 == 0);
        engine->update_3D_attributes(id, call % 8, call % 5 == 0 ? ZVX_VECTOR{} : position);
        if (call % 7 == 0) engine->close_wave_file_handle(id, newest_wave);
        if (call % 97 == 0) engine->temp_disable(id), engine->temp_enable(id);
        std::this_thread::yield();
    };
    // The generic lambda fits every hook signature, so all five hooks meddle.
    start({meddle, meddle, meddle, meddle, meddle});

    std::atomic<int> started = 0;
    {
        // Renders on until the hooks have run 300 times, even if the other threads finish early.
        // Being declared first, this thread is also joined last, so rendering goes on for as long
        // as packets arrive.
        const std::jthread device([&](std::stop_token stop) {
            while (!stop.stop_requested() || calls < rounds) rig->render();
        });
        const std::jthread network([&] {
            for (std::uint16_t i = 0; i < 4 * rounds; ++i) {
                // Adds one only when the packet starts a talker, which the count of stops must
                // match at the end.
                started += rig->receive(received_voice({frame, i, CODEC_OPUS_VOICE}, 1 + i % 7, i % 3 == 0));
                if (i % 5 == 0) rig->decoders->notifyAboutEndOfClientTransmission(id, i % 8, true);
                if (i % 11 == 0) engine->handle_client_left_visibility(id, i % 8);
            }
        });
        for (int i = 0; i < rounds; ++i) {
            std::uint64_t handle = 0;
            engine->play_wave_file_handle(id, (i % 10 == 0 ? long_wave : short_wave).c_str(), i % 2 == 0, &handle);
            engine->set_3D_wave_attributes(id, handle, &position);
            // Closes a wave started a little earlier, perhaps while it is being mixed. For the
            // first handles the subtraction wraps around to one that does not exist.
            engine->close_wave_file_handle(id, handle - 3);
            engine->set_config_value(id, "volume_modifier", std::to_string(-i % 10));
            newest_wave = handle;
        }
    }
    // Ends the talkers still active, so that each start has its stop before the count.
    engine->temp_disable(id);

    int stopped = 0;
    for (; !connection.stopped.empty(); ++stopped) connection.stopped.next();
    EXPECT_EQ(stopped, started);
    for (std::uint16_t client = 1; client < 8; ++client) EXPECT_FALSE(rig->decoders->isTalking(id, client));
}

} // namespace
} // namespace com::zentravox::test
