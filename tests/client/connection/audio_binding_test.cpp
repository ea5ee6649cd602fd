#include <atomic>
#include <cmath>
#include <thread>

#include "audio/device/sound_device_manager.hpp"
#include "client/connection/device_retry.hpp"
#include "connection_fixture.hpp"
#include "support/voice_packets.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {
namespace {

struct AudioBinding : Connection_Fixture {
    AudioBinding() { add_device("headset"); }

    std::string encoder(std::string_view key) {
        return text_from([&](auto& value) { return handler->getEncoderConfigValue(key, value); });
    }

    std::unique_ptr<client::ServerConnectionHandler> another_handler() {
        Error error;
        return std::make_unique<client::ServerConnectionHandler>(6, runtime.services(clock), 0, error);
    }

    audio::Sound_Device_Manager& devices = runtime.audio->sound_device_manager();
};

TEST_F(AudioBinding, TheServerLearnsOfEachDeviceThatComesOrGoes) {
    establish();
    EXPECT_NE(handler->registerCaptureDevice("custom", "unknown"), Error::ok);
    EXPECT_EQ(handler->registerCaptureDevice("custom", "headset"), Error::ok);
    EXPECT_EQ(handler->registerPlaybackDevice("custom", "headset"), Error::ok);
    EXPECT_NE(handler->registerCaptureDevice("custom", "headset"), Error::ok);
    EXPECT_EQ(encoder("quality"), "5");
    handler->tempDisablePlaybackDevice();
    handler->unregisterPlaybackDevice();
    handler->unregisterCaptureDevice();
    handler->tempEnablePlaybackDevice();
    EXPECT_THAT(commands(), ElementsAre(HasSubstr("input_hardware=1"), HasSubstr("output_hardware=1"),
                                        HasSubstr("output_hardware=0"), HasSubstr("input_hardware=0")));
}

TEST_F(AudioBinding, WithoutADeviceEachOperationSaysWhatIsMissing) {
    float number = 0;
    std::uint64_t wave = 99;
    EXPECT_EQ(handler->getPreProcessorInfoValueFloat("decibel_last_period", number), Error::preprocessor_disabled);
    EXPECT_EQ(handler->setPreProcessorConfigValue("vad", "true"), Error::preprocessor_disabled);
    EXPECT_EQ(handler->setKeyPressedDuringChunk(), Error::no_capture_device_available);
    EXPECT_EQ(encoder("name"), "no capture device available");
    EXPECT_EQ(handler->setPlaybackConfigValue("agc", "true"), Error::no_playback_device_available);
    EXPECT_EQ(handler->playWaveFile("a.wav"), Error::no_playback_device_available);
    EXPECT_EQ(handler->playWaveFileHandle("a.wav", false, nullptr), Error::missing_required_parameter);
    EXPECT_EQ(handler->playWaveFileHandle("a.wav", false, &wave), Error::ok);
    EXPECT_EQ(wave, 99U);
}

TEST_F(AudioBinding, TheEncoderFollowsTheOwnChannel) {
    handler->registerCaptureDevice("custom", "headset");
    const std::string opus = encoder("name");
    EXPECT_EQ(encoder("quality"), "10");
    establish();
    EXPECT_EQ(encoder("quality"), "5");

    tell("notifyclientmoved ctid=2 clid=7");
    tell("notifychanneledited cid=1 reasonid=9 channel_codec_quality=1");
    EXPECT_NE(encoder("name"), opus);
    EXPECT_EQ(encoder("quality"), "7");
    tell("notifychanneledited cid=2 reasonid=9 channel_codec=4 channel_codec_quality=2");
    EXPECT_EQ(encoder("name") + encoder("quality"), opus + "2");
}

TEST_F(AudioBinding, OneConnectionAtATimeCapturesFromADevice) {
    const auto other = another_handler();
    handler->registerCaptureDevice("custom", "headset");
    EXPECT_EQ(handler->setActive(), Error::ok_0x0003);
    other->registerCaptureDevice("custom", "headset");
    EXPECT_EQ(own(CLIENT_INPUT_HARDWARE), "0");

    EXPECT_EQ(handler->setActive(), Error::ok);
    int others = 1;
    other->getClientSelfVariableAsInt(CLIENT_INPUT_HARDWARE, others);
    EXPECT_EQ(concat(own(CLIENT_INPUT_HARDWARE), others), "10");
}

TEST_F(AudioBinding, VolumeAndPositionAreKeptWithoutAPlaybackDevice) {
    const ZVX_VECTOR position{1, 2, 3};
    EXPECT_EQ(handler->setClientVolumeModifier(8, 1), Error::not_connected);
    establish();
    EXPECT_EQ(handler->channelset3DAttributes(99, &position), Error::invalid_client_id);
    EXPECT_EQ(handler->channelset3DAttributes(8, &position), Error::no_playback_device_available);
    EXPECT_EQ(handler->getInfos3D(8).z, 3);
    for (const auto& [asked, stored] : {std::pair{55.F, 40}, {-45.F, -30}, {NAN, 40}, {-6.F, -6}}) {
        EXPECT_EQ(handler->setClientVolumeModifier(8, asked), Error::ok);
        EXPECT_EQ(std::stod(of_client(8, CLIENT_VOLUME_MODIFICATOR)), stored);
    }
}

TEST(DeviceRetry, TriesABusyDeviceFourTimes) {
    int tries = 0;
    EXPECT_EQ(client::open_patiently([&] { return ++tries, Error::sound_device_was_busy; }),
              Error::sound_device_was_busy);
    EXPECT_EQ(client::open_patiently([&] { return ++tries, Error::invalid_capture_device; }),
              Error::invalid_capture_device);
    EXPECT_EQ(tries, 4 + 1);
}

// It is the thread sanitizer that judges this one.
TEST_F(AudioBinding, DevicesComeAndGoDuringVoiceAndReconnects) {
    const auto other = another_handler();
    const Samples sound = tone(440, 48000, 960);
    const Bytes frame = opus_frames(sound).at(0);
    std::atomic<int> rounds = 0;
    const auto repeat = [](auto work) {
        return std::jthread([work](const std::stop_token& stop) mutable {
            for (; !stop.stop_requested(); std::this_thread::sleep_for(1ms)) work();
        });
    };
    const auto juggle = [&](client::ServerConnectionHandler& connection) {
        connection.registerCaptureDevice("custom", "headset");
        connection.setPreProcessorConfigValue("vad", "false");
        connection.registerPlaybackDevice("custom", "headset");
        std::this_thread::sleep_for(10ms);
        connection.setActive();
        connection.setPreProcessorConfigValue("aec", "true");
        connection.setLocalTestMode(rounds % 2 ? LOCAL_TEST_LOOPBACK_AND_SEND : LOCAL_TEST_OFF);
        if (++rounds % 3 == 0) connection.setPlaybackShutdown();
        std::this_thread::sleep_for(10ms);
        connection.unregisterCaptureDevice();
        connection.unregisterPlaybackDevice();
    };
    const std::jthread threads[] = {
        repeat([&] { juggle(*handler); }),
        repeat([&] { juggle(*other); }),
        repeat([&] { devices.processCustomCaptureData("headset", sound.data(), 480); }),
        repeat(
            [&, period = Samples(480)]() mutable { devices.acquireCustomPlaybackData("headset", period.data(), 480); }),
        repeat([&, number = std::uint16_t{0}]() mutable {
            handler->inPacket(
                received_voice({.data = frame, .voice_packet_id = ++number, .codec = CODEC_OPUS_VOICE}, 8), nullptr, 0);
        }),
        repeat([&, position = ZVX_VECTOR{1, 0, 0}] {
            handler->channelset3DAttributes(8, &position);
            handler->setClientVolumeModifier(8, -3);
            encoder("bitrate");
        }),
    };

    bool spoke = false, listened = false;
    EXPECT_TRUE(eventually([&] {
        establish();
        for (const char* command :
             {"notifyclientupdated clid=8 client_is_priority_speaker=1",
              "notifyserveredited virtualserver_priority_speaker_dimm_modificator=-6 invokerid=0 invokername",
              "notifyclientmoved ctid=2 clid=8|clid=7", "notifyclientleftview cfid=2 clid=8"}) {
            std::this_thread::sleep_for(5ms);
            listened |= std::ranges::count(tell(command), "TalkStatusChange 1 0 8") > 0;
        }
        spoke |= !voices().empty();
        lose_connection();
        return spoke && listened && rounds > 60;
    }));
}

} // namespace
} // namespace com::zentravox::test
