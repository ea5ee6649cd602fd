/*
 * Drives a playback manager through a fake connection class and checks which connections a device
 * mixes, how registrations move and end, and how settings reach the output. The mix hook writes a
 * connection's ID as its samples, so a rendered value names the connections behind it: 21 is 1
 * plus 20. Tests register through connect, which also stores the engine and decoder pointers the
 * manager hands out, and pull sound through render, which leaves the manager's error code in
 * result. Hook and tests share the fixture's fields, so muted and during_next_render must be set
 * before the render they should affect.
 */
#include "audio/playback/manager/playback_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "audio/format/speaker_channel_info.hpp"
#include "support/fake_connection_audio.hpp"
#include "support/log_capture.hpp"
#include "support/voice_packets.hpp"
#include "support/wait.hpp"

namespace com::zentravox::audio {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

const Device_Ident speakers{"mode", "speakers"};
const Device_Ident headset{"mode", "headset"};
// Same device name as speakers but another mode, so a comparison that looks at the name alone
// would mix the two up.
const Device_Ident foreign{"other mode", "speakers"};

struct Connection final : Fake_Connection_Audio {
    using Fake_Connection_Audio::Fake_Connection_Audio;
    ConnectStatus getConnectStatus() const override { return status; }

    // Starts as connected, so a test has to change it to take its connection out of the comfort
    // noise settings.
    std::atomic<ConnectStatus> status = STATUS_CONNECTED;
};

/// Unless the connections are muted, each plays its ID as its samples.
class Playback_Devices : public testing::Test {
protected:
    ~Playback_Devices() override {
        // The manager holds raw pointers to the connections, so each is taken out here, before the
        // members are destroyed. A connection that a test has already unregistered is harmless,
        // because a repeated call returns an empty identifier.
        for (Connection& connection : connections) manager.unregister_device(&connection);
    }

    Connection* connect(std::uint64_t id, const Device_Ident& device, bool follows_default = false) {
        Connection* connection = &connections.emplace_back(id);
        EXPECT_EQ(manager.register_device(engine, decoders, connection, device, follows_default), Error::ok);
        return connection;
    }

    Samples render(const Device_Ident& device, int frames = 1) {
        // Zero-filled, so a render that the manager refuses reads as 0 in the expectations.
        Samples samples(frames);
        std::uint32_t fill_mask = 0;
        result = manager.fill_sound_buffer(device, SpeakerChannelInfo::MonoSetup, samples.data(), frames, fill_mask);
        return samples;
    }

    void mix_hook(std::uint64_t id, std::int16_t* samples, int frames, int, const std::uint32_t*, std::uint32_t* mask) {
        if (muted) return;
        std::fill_n(samples, frames, id);
        *mask = 1;
        // The action is cleared before it runs. It may call render itself, and a nested pass must
        // not start it again.
        if (const auto action = std::exchange(during_next_render, nullptr)) action();
    }

    bool muted = false;
    std::function<void()> during_next_render;
    // A deque leaves existing elements in place when it grows at the end, so pointers handed to
    // the manager stay valid across later calls of connect.
    std::deque<Connection> connections;
    Playback_Manager manager{{.onEditMixedPlaybackVoiceDataEvent = std::bind_front(&Playback_Devices::mix_hook, this)}};
    Playback_Base* engine = nullptr;
    DecodeManager* decoders = nullptr;
    Error result;
};

TEST_F(Playback_Devices, a_device_plays_the_sum_of_its_connections_while_it_has_any) {
    Connection* first = connect(1, speakers);
    Connection* second = connect(20, speakers, true);
    connect(300, headset);
    EXPECT_THAT(render(speakers), ElementsAre(21));
    EXPECT_THAT(manager.get_all_sch_for_device(speakers), UnorderedElementsAre(first, second));
    // One follower is enough: the second connection asked for the default and the first did not.
    EXPECT_TRUE(manager.get_device_registration_state(speakers).has_default_registration);
    EXPECT_FALSE(manager.get_device_registration_state(headset).has_default_registration);

    EXPECT_EQ(manager.unregister_device(first), speakers);
    // The first call already removed it, so the repeat has no device to name.
    EXPECT_EQ(manager.unregister_device(first), Device_Ident{});
    EXPECT_EQ(manager.get_current_device(first).error, Error::no_playback_device_available);
    EXPECT_THAT(render(speakers), ElementsAre(20));

    manager.unregister_device(second);
    render(speakers);
    EXPECT_EQ(result, Error::no_playback_device_available);
    EXPECT_FALSE(manager.device_registered(speakers));
}

TEST_F(Playback_Devices, a_second_registration_is_refused_and_harms_nothing) {
    const Log_Capture log;
    Connection* first = connect(1, speakers);
    EXPECT_EQ(manager.register_device(engine, decoders, first, headset, false),
              Error::server_connection_handler_has_a_device_registered);
    // Earlier, connect went through these same two variables; a refused registration leaves both
    // null.
    EXPECT_TRUE(!engine && !decoders);

    // A different object with an ID already in use. It is refused with another error than the same
    // object registered twice, and the sound of the first must survive both attempts.
    Connection same_id(1);
    EXPECT_EQ(manager.register_device(engine, decoders, &same_id, headset, false),
              Error::could_not_open_playback_device);
    EXPECT_TRUE(log.contains("registerDevice() ServerConnection already registered"));
    EXPECT_THAT(render(speakers), ElementsAre(1));
}

TEST_F(Playback_Devices, only_those_who_asked_for_the_default_of_that_mode_follow_it) {
    Connection* follower = connect(1, speakers, true);
    connect(20, speakers);
    // Asks for the default as well, but in the other mode, so the switch to the headset must leave
    // it where it is.
    connect(300, foreign, true);
    manager.switch_default_device(headset);
    EXPECT_THAT(render(headset), ElementsAre(1));
    EXPECT_THAT(render(speakers), ElementsAre(20));
    EXPECT_THAT(render(foreign), ElementsAre(300));
    EXPECT_EQ(manager.get_current_device(follower).device_ident, headset);
    EXPECT_TRUE(manager.get_current_device(follower).is_default);
}

TEST_F(Playback_Devices, changes_during_a_render_take_effect_after_it) {
    connect(1, speakers, true);
    // Runs inside the mix hook, while the speakers and connection 1 are both being rendered. The
    // manager has to accept the changes without applying them to the pass under way.
    during_next_render = [&] {
        manager.switch_default_device(headset);
        connect(20, speakers);
        EXPECT_THAT(render(speakers), ElementsAre(0)) << "the device is in the middle of a period";
        EXPECT_THAT(render(headset), ElementsAre(0)) << "and so is the connection";
    };
    // Connection 20 was added during this pass and is not heard yet. By the next one, 1 has moved
    // to the headset and 20 plays alone.
    EXPECT_THAT(render(speakers), ElementsAre(1));
    EXPECT_THAT(render(speakers), ElementsAre(20));

    // The front connection has ID 1 and is on the headset by now. It finishes the period in which
    // it is removed, and the device is left without connections afterwards.
    during_next_render = [&] { manager.unregister_device(&connections.front()); };
    EXPECT_THAT(render(headset), ElementsAre(1));
    render(headset);
    EXPECT_EQ(result, Error::no_playback_device_available);
}

TEST_F(Playback_Devices, reports_each_change_of_a_device_state_once) {
    Connection* connection = connect(1, speakers);
    connect(2, headset);
    // A device starts out enabled, so enabling it changes nothing and no connection is returned.
    EXPECT_THAT(manager.set_temp_enabled_state(speakers, true), IsEmpty());
    EXPECT_THAT(manager.set_temp_enabled_state(speakers, false), ElementsAre(connection));
    EXPECT_THAT(manager.set_temp_enabled_state(speakers, false), IsEmpty());
    EXPECT_THAT(manager.set_temp_enabled_state(speakers, true), ElementsAre(connection));
}

TEST_F(Playback_Devices, comfort_noise_follows_the_connections_that_are_connected) {
    // With the hook silent no connection fills the buffer, which leaves the period free for
    // comfort noise.
    muted = true;
    Connection* quiet = connect(1, speakers);
    Connection* loud = connect(2, headset);
    engine->set_config_value(1, "comfort_noise_volume_db", "-40");
    engine->set_config_value(2, "comfort_noise_volume_db", "0");
    engine->set_config_value(2, "comfort_noise_enabled", "true");
    const auto after_update_of = [&](const char* key, auto holds) {
        // Only the named key is refreshed, so the noise can already be on while the volumes set
        // above have yet to arrive. That is why the first level stays below 10.
        manager.update_device_config_value(quiet, key);
        return eventually([&] { return holds(rms(render(speakers, 4800))); });
    };
    EXPECT_TRUE(after_update_of("comfort_noise_enabled", [](double level) { return level > 0 && level < 10; }));
    // Of -40 and 0 the louder volume wins, even though it belongs to the connection on the other
    // device.
    EXPECT_TRUE(after_update_of("comfort_noise_volume_db", [](double level) { return level > 1000; }));

    loud->status = STATUS_CONNECTING;
    // Without the connecting one, -40 remains. The noise goes on until the enabled key is
    // refreshed too, and the quiet connection never set that.
    EXPECT_TRUE(after_update_of("comfort_noise_volume_db", [](double level) { return level > 10 && level < 100; }));
    EXPECT_TRUE(after_update_of("comfort_noise_enabled", [](double level) { return level == 0; }));
    EXPECT_EQ(result, Error::there_is_no_sound_data_for_this_period);
}

TEST_F(Playback_Devices, reads_the_jitter_statistics_of_a_talker) {
    connect(1, speakers);
    const Bytes frame = opus_frames(tone(440, 48000, 960)).front();
    decoders->add_sound_data(1, received_voice({frame, 0, CODEC_OPUS_VOICE}, 5), {.valid = true});
    for (int i = 0; i < 2 + 1 + 3; ++i) render(speakers, 960); // The prebuffer, the frame, and three that are missing.

    // A value that no counter is expected to have, so a call that reports success without writing
    // is noticed.
    int value = -1;
    EXPECT_EQ(manager.get_jitter_buffer_value_as_int(1, 5, "unrequested_iterpolations", &value), Error::ok);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(manager.get_jitter_buffer_value_as_int(1, 5, "requested_drops", &value), Error::ok);
    EXPECT_EQ(value, 0);
    // No voice came from client 6, unlike client 5.
    EXPECT_EQ(manager.get_jitter_buffer_value_as_int(1, 6, "requested_drops", &value), Error::invalid_client_id);
    // Keys are matched letter by letter: the statistic answers to the spelling used above, and
    // this one is refused.
    EXPECT_EQ(manager.get_jitter_buffer_value_as_int(1, 5, "unrequested_interpolations", &value),
              Error::invalid_parameter);
}

} // namespace
} // namespace com::zentravox::audio
