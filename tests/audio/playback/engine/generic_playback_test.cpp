/*
 * Drives the whole playback engine through a rig that renders one period of 960 frames per call,
 * and checks what is heard, which stops are reported and what each call returns. Most talkers and
 * waves have one constant sample value, so an expected output is a plain sum of values times
 * gains. Gain changes are ramped, which is why many checks first let 27 periods pass. Each talker
 * has a limited number of periods, and every render uses one up.
 */
#include <limits>

#include "engine_fixture.hpp"
#include "support/log_capture.hpp"

namespace com::zentravox::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// Ordered comparisons with NaN are false, so a bare check against an upper limit would let it
// through.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST_F(Engine, plays_a_burst_from_its_packets_and_reports_its_end_once) {
    const auto frames = opus_frames(tone(440, 48000, 960 * 20));
    std::uint16_t next = 0;
    for (const Bytes& frame : frames) rig->receive(received_voice({frame, next++, CODEC_OPUS_VOICE}, 7, true));
    // An empty frame marks the end of the burst.
    rig->receive(received_voice({{}, next, CODEC_OPUS_VOICE}, 7, true));

    Samples left;
    for (int i = 0; i < 20; ++i) std::ranges::copy(channel_of(rig->render(), 0, 2), std::back_inserter(left));
    // The codec is lossy, hence the tolerance of a tenth.
    EXPECT_NEAR(amplitude_at(left, 440, 48000), 10000, 1000);
    // All 20 frames have been heard, but the end shows only in the pass that finds nothing left.
    EXPECT_TRUE(connection.stopped.empty());

    rig->render();
    // A whisperer's key is the negated client id, so the stop tells whisper from voice.
    EXPECT_EQ(connection.stopped.next(), -7);
    EXPECT_FALSE(rig->decoders->isTalking(id, 7));
    rig->render();
    EXPECT_EQ(rig->result, Error::there_is_no_sound_data_for_this_period);
    EXPECT_TRUE(connection.stopped.empty());
}

TEST_F(Engine, a_client_volume_covers_voice_and_whisper_and_stops_at_30_db) {
    // 35 dB is held to 30, a factor of 31.623, so 100 becomes 3162.
    ASSERT_TRUE(talk(5, 100, 200, 35));
    EXPECT_NEAR(sample(), 3162, 1);
    talk(-5, 100);
    talk(6, 1);

    EXPECT_EQ(engine->set_client_volume_modifier(id, 5, -6.0206F), Error::ok);
    // Voice and whisper of client 5 are both halved, client 6 is not: 50 + 50 + 1.
    EXPECT_EQ(settled_sample(), 101);
    EXPECT_EQ(engine->set_client_volume_modifier(id, 5, nan), Error::invalid_parameter_size);
    EXPECT_EQ(settled_sample(), 101);
    // Unlike NaN, a volume that is too high is reported as an error and still applied at the 30 dB
    // limit.
    EXPECT_EQ(engine->set_client_volume_modifier(id, 5, 40), Error::invalid_parameter_size);
    EXPECT_NEAR(settled_sample(), 2 * 3162 + 1, 2);
    EXPECT_FALSE(talk(7, 100, 200, nan));
}

TEST_F(Engine, others_are_dimmed_until_the_last_priority_speaker_has_stopped) {
    engine->set_priority_speaker_dimm_factor(id, -6.0206F);
    EXPECT_EQ(engine->set_priority_speaker_dimm_factor(id, nan), Error::invalid_parameter_size);
    talk(1, 1000, 300);
    // Lasts 30 periods, so it is heard in the first settled sample, the 28th period, and gone by
    // the second.
    talk(2, 20, 30, 0, true);
    talk(3, 4, 300, 0, true);
    // Only the talker without priority is halved: 500 + 20 + 4.
    EXPECT_EQ(settled_sample(), 524);
    settled_sample();
    EXPECT_EQ(connection.stopped.next(), 2);
    // Client 3 still has priority, so client 1 stays dimmed: 500 + 4.
    EXPECT_EQ(settled_sample(), 504);

    engine->set_client_priority_speaker(id, 3, false);
    EXPECT_EQ(settled_sample(), 1004);
    engine->set_client_priority_speaker(id, 1, true);
    // The roles are swapped and client 3 is the one dimmed: 1000 + 2.
    EXPECT_EQ(settled_sample(), 1002);
}

TEST_F(Engine, voice_and_waves_have_their_own_volumes) {
    engine->set_config_value(id, "volume_modifier", "-6.0206");
    engine->set_config_value(id, "echo_reduction_ducking", "-6.0206");
    engine->set_config_value(id, "volume_factor_wave", "6.0206");
    talk(1, 1000);
    EXPECT_EQ(sample(), 500) << "with nothing playing, a volume takes no ramp";

    engine->toggle_echo_reduction_ducking(id, true);
    // Ducking had a level but no effect until switched on, and its ramp starts from the old gain.
    EXPECT_EQ(sample(), 500);
    // The two volumes multiply: 1000 * 0.5 * 0.5.
    EXPECT_EQ(settled_sample(), 250);

    engine->set_config_value(id, "volume_modifier", "-200");
    EXPECT_EQ(settled_sample(), 0);
    engine->play_wave_file(id, wave_of(30).c_str());
    // The wave is doubled by its own factor, while neither the silenced voice volume nor the
    // ducking touches it. It may take some periods to start, hence the wait.
    EXPECT_TRUE(becomes(60));
}

TEST_F(Engine, a_refused_setting_changes_nothing) {
    // The rows build on each other: after a refusal the setting must read as the last accepted row
    // left it. Too loud is refused, but -300 is accepted and held to the floor of -200. The text
    // \"01\" is refused although it would parse as 1.
    const struct {
        const char* key;
        const char* value;
        Error result;
        float reads;
    } cases[]{
        {"volume_modifier", "-3.5", Error::ok, -3.5},
        {"volume_modifier", "31", Error::invalid_parameter_size, -3.5},
        {"volume_modifier", "abc", Error::convert_error, -3.5},
        {"echo_reduction_ducking", "30", Error::ok, 30},
        {"volume_factor_wave", "-10", Error::ok, -10},
        {"volume_factor_wave", "", Error::convert_error, -10},
        {"volume_factor_wave", "-300", Error::ok, -200},
        {"mono_speaker_destination", "3", Error::invalid_parameter, 2},
        {"mono_speaker_destination", "01", Error::invalid_parameter, 2},
        {"mono_speaker_destination", "1", Error::ok, 1},
    };
    float value = 0;
    for (const auto& expected : cases) {
        EXPECT_EQ(engine->set_config_value(id, expected.key, expected.value), expected.result) << expected.value;
        EXPECT_EQ(engine->get_config_value_as_float(id, expected.key, value), Error::ok);
        EXPECT_NEAR(value, expected.reads, 1e-4) << expected.key << " " << expected.value;
    }
    EXPECT_EQ(engine->set_config_value(id, "comfort_noise_volume_db", "x"), Error::convert_error);
    EXPECT_EQ(engine->set_config_value(id, "other", "1"), Error::invalid_parameter);
    // This setting can be written but not read as a number.
    EXPECT_EQ(engine->get_config_value_as_float(id, "agc", value), Error::invalid_parameter);
    EXPECT_EQ(engine->set_config_value(id + 1, "agc", "1"), Error::invalid_server_connection_handler_id);
}

TEST_F(Engine, a_whisperer_is_placed_where_the_client_stands_and_can_be_moved) {
    // The place is looked up by the plain client id, though the key is negative for a whisper: six
    // units ahead of a listener at the origin.
    talk(-Watched_Connection::placed_client, 10000);
    EXPECT_NEAR(settled_sample(), 5064, 2);

    const ZVX_VECTOR position{0, 0, 5};
    const ZVX_VECTOR zero{};
    engine->set_3D_listener_attributes(id, &position, &zero, nullptr);
    // The listener has moved to one unit from the client, so the sound is louder.
    EXPECT_NEAR(settled_sample(), 9005, 2);
    // A distance factor of 6 makes one unit count as six, which brings back the first level.
    engine->set_3D_settings(id, 6, 1);
    EXPECT_NEAR(settled_sample(), 5064, 2);
    engine->update_3D_attributes(id, Watched_Connection::placed_client, {1, 0, 5});
    settled_sample();
    // The client is now directly to the listener's right, and the second sample of a frame is the
    // right channel.
    EXPECT_GT(rig->render()[1], rig->render()[0] * 1.5);
}

TEST_F(Engine, hooks_see_the_client_of_a_whisper_and_change_the_sound_in_their_order) {
    const auto is_ours = [this](std::uint64_t connection_id, std::uint16_t client) {
        EXPECT_EQ(connection_id, id);
        EXPECT_EQ(client, Watched_Connection::placed_client);
    };
    // The hooks are listed in the order of the callback struct, not of their calls. The last sets
    // the distance gain to 6 / 12 = 0.5, which turns the 1000 written by the first into 500. The
    // second then makes the first left sample 501 and the third doubles it to 1002. The mask names
    // only the left channel as filled, so the right one is 0, and the next left sample stays 500.
    start({
        [=](auto connection_id, auto client, std::int16_t* samples, int frames, int channels) {
            is_ours(connection_id, client);
            // One channel, as the sound has not been spread over the speakers yet.
            EXPECT_EQ(channels, 1);
            std::fill_n(samples, frames, 1000);
        },
        [=](auto connection_id, auto client, std::int16_t* samples, int, int, const std::uint32_t* speakers,
            std::uint32_t* fill_mask) {
            is_ours(connection_id, client);
            EXPECT_THAT(std::span(speakers, 2), ElementsAre(SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT));
            samples[0] += 1;
            *fill_mask = 1;
        },
        [](auto, std::int16_t* samples, int, int, auto, auto) { samples[0] *= 2; },
        [=](auto connection_id, auto client, float distance, float* volume) {
            is_ours(connection_id, client);
            *volume = distance / 12;
        },
    });
    talk(-Watched_Connection::placed_client, 7);
    rig->render();
    EXPECT_THAT(std::span(rig->render()).first(3), ElementsAre(1002, 0, 500));
}

TEST_F(Engine, while_disabled_it_has_no_sound_and_takes_no_talker) {
    const Bytes frame = opus_frames(tone(440, 48000, 960)).front();
    const auto packet = received_voice({frame, 0, CODEC_OPUS_VOICE}, 3);
    ASSERT_TRUE(rig->receive(packet));
    engine->play_wave_file(id, wave_of(30).c_str());

    engine->temp_disable(id);
    EXPECT_EQ(connection.stopped.next(), 3);
    // Disabling drops the wave as well as the talker, so nothing is left to wait for.
    EXPECT_TRUE(engine->is_shutdown_complete(id));
    EXPECT_FALSE(rig->receive(packet));
    EXPECT_FALSE(rig->decoders->isTalking(id, 3));

    engine->temp_enable(id);
    // The very packet that was refused starts the talker again.
    EXPECT_TRUE(rig->receive(packet));
}

TEST_F(Engine, a_wave_is_paused_placed_and_closed_by_its_handle) {
    std::uint64_t handle = 0;
    start({.onCustom3dRolloffCalculationWaveEvent = [&](auto, std::uint64_t wave, float, float* volume) {
        // The handle is captured by reference, as it is only known once the wave has been started
        // below.
        EXPECT_EQ(wave, handle);
        *volume = 0.25F;
    }});
    // 100 frames are far fewer than a period, so the loop has to wrap several times within each
    // one.
    ASSERT_EQ(engine->play_wave_file_handle(id, wave_of(400, 100).c_str(), true, &handle), Error::ok);
    EXPECT_EQ(handle, 1U);
    ASSERT_TRUE(becomes(400));

    engine->pause_wave_file_handle(id, handle, true);
    // A pause takes effect in the very next period, without a ramp.
    EXPECT_EQ(sample(), 0);
    engine->pause_wave_file_handle(id, handle, false);
    const ZVX_VECTOR ahead{0, 0, 1};
    // Once it has a position, the wave goes through the rolloff hook: 400 * 0.25 = 100.
    engine->set_3D_wave_attributes(id, handle, &ahead);
    // Closing an unknown handle succeeds and leaves this wave playing.
    EXPECT_EQ(engine->close_wave_file_handle(id, handle + 1), Error::ok);
    EXPECT_EQ(settled_sample(), 100);

    engine->close_wave_file_handle(id, handle);
    EXPECT_EQ(sample(), 0);
}

TEST_F(Engine, refuses_a_wave_that_cannot_be_played) {
    const std::string path = wave_of(1);
    std::uint64_t handle = 0;
    EXPECT_EQ(engine->play_wave_file_handle(id, path.c_str(), false, nullptr), Error::invalid_parameter);
    EXPECT_EQ(engine->set_3D_wave_attributes(id + 1, 1, nullptr), Error::invalid_parameter);
    // With both the file and the connection wrong, the missing file is the error reported.
    EXPECT_EQ(engine->play_wave_file(id + 1, (path + "x").c_str()), Error::file_not_found);
    EXPECT_EQ(engine->play_wave_file(id + 1, path.c_str()), Error::invalid_server_connection_handler_id);

    for (int i = 0; i < 10; ++i) ASSERT_EQ(engine->play_wave_file(id, path.c_str()), Error::ok);
    EXPECT_EQ(engine->play_wave_file(id, path.c_str()).code(), 3U);
    // Ten waves that play once are the limit, and a loop is let in beyond it. Its handle is 11, so
    // the refused wave used up none.
    EXPECT_EQ(engine->play_wave_file_handle(id, path.c_str(), true, &handle), Error::ok);
    EXPECT_EQ(handle, 11U);

    connection.shutting_down = true;
    EXPECT_EQ(engine->play_wave_file(id, path.c_str()), Error::internal_playback);
}

TEST_F(Engine, a_graceful_shutdown_waits_for_talkers_and_waves_but_not_for_loops) {
    std::uint64_t loop = 0;
    engine->play_wave_file_handle(id, wave_of(1).c_str(), true, &loop);
    // A loop would never end by itself, so it does not hold up a shutdown.
    EXPECT_TRUE(engine->is_shutdown_complete(id));
    engine->play_wave_file(id, wave_of(10, 48000 * 3).c_str());
    // The loop alone gives 1, so 10 or more means that the second wave has started.
    ASSERT_TRUE(eventually([&] { return sample() >= 10; }));
    talk(1, 100, 3);
    connection.shutting_down = true;

    EXPECT_GE(settled_sample(), 10);
    EXPECT_EQ(connection.stopped.next(), 1);
    // The talker's 3 periods are over, but the wave lasts 3 s, or 150 periods, and keeps the
    // shutdown waiting.
    EXPECT_FALSE(engine->is_shutdown_complete(id));
    EXPECT_TRUE(connection.shutdowns.empty());

    for (int i = 0; i < 150; ++i) rig->render();
    EXPECT_TRUE(connection.shutdowns.next());
    // The fixture unregisters the device before it posts the shutdown, so this holds as soon as
    // the wait above returns.
    EXPECT_FALSE(rig->manager.device_registered(rig->device));
    EXPECT_TRUE(engine->is_shutdown_complete(id));
}

TEST_F(Engine, a_graceful_shutdown_that_never_drains_is_forced) {
    const Log_Capture log;
    // Nothing is rendered in this test, so the talker never runs out and only the time limit can
    // end the shutdown.
    talk(1, 100);
    connection.shutting_down = true;
    const auto start_time = rig->clock.now();
    // The rig's clock moves 100 ms with each poll, so the 5 s pass without being waited for in
    // real time.
    ASSERT_TRUE(eventually([&] { return rig->clock.advance(100ms), !connection.shutdowns.empty(); }));
    EXPECT_GE(rig->clock.now() - start_time, 5s);
    EXPECT_TRUE(log.contains("Stale graceful playback detected, terminating forcefully"));
    // A forced end still reports the talkers it cuts off.
    EXPECT_EQ(connection.stopped.next(), 1);
}

} // namespace
} // namespace com::zentravox::test
