// The sound functions of a handler that has no connection.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "support/wave_bytes.hpp"
#include "system/rig/user.hpp"

namespace com::zentravox::test {
namespace {

using namespace testing;
using Texts = std::vector<std::string>;

/// Releases the texts and their array, as a host must.
Texts take(char** texts, std::size_t count) {
    Texts taken(texts, texts + count);
    for (std::size_t i = 0; i < count; ++i) zvxclient_freeMemory(texts[i]);
    zvxclient_freeMemory(texts);
    return taken;
}

std::vector<Texts> devices_of(decltype(zvxclient_getPlaybackDeviceList) list, const char* mode) {
    char*** entries = nullptr;
    must(list(mode, &entries));
    std::vector<Texts> devices;
    for (char*** entry = entries; *entry; ++entry) devices.push_back(take(*entry, 3));
    zvxclient_freeMemory(entries);
    return devices;
}

struct Sound : Test {
    Client_Library library;
    User user{"Ann"};
    const std::uint64_t handler = user.handler();
};

TEST_F(Sound, ACustomDeviceIsListedOpenedAndRemoved) {
    must(zvxclient_registerCustomDevice("box", "The box", 0, 1, 44100, 2));
    EXPECT_EQ(zvxclient_registerCustomDevice("box", "Another", 0, 1, 44100, 2), ERROR_device_already_registered);
    EXPECT_THAT(devices_of(zvxclient_getPlaybackDeviceList, "custom"), ElementsAre(Texts{"The box", "box", ""}));
    EXPECT_THAT(devices_of(zvxclient_getCaptureDeviceList, "custom"), IsEmpty());
    EXPECT_THAT(devices_of(zvxclient_getPlaybackDeviceList, "no such mode"), IsEmpty());

    char** texts = nullptr;
    must(zvxclient_getPlaybackModeList(&texts));
    EXPECT_EQ(texts[1], nullptr);
    EXPECT_EQ(take(texts, 1), Texts{"custom"});
    must(zvxclient_getDefaultCaptureDevice("no such mode", &texts));
    EXPECT_EQ(take(texts, 2), (Texts{"", ""}));

    must(zvxclient_openPlaybackDevice(handler, "custom", "box"));
    EXPECT_EQ(user.get(zvxclient_getCurrentPlayBackMode), "custom");
    char* name = nullptr;
    EXPECT_EQ(zvxclient_getCurrentCaptureDeviceName(handler, &name, nullptr), ERROR_no_capture_device_available);
    int is_default = -1;
    must(zvxclient_getCurrentPlaybackDeviceName(handler, &name, &is_default));
    EXPECT_STREQ(name, "box");
    EXPECT_EQ(is_default, 0);
    zvxclient_freeMemory(name);

    EXPECT_EQ(zvxclient_unregisterCustomDevice("box"), ERROR_device_still_in_use);
    must(zvxclient_closePlaybackDevice(handler));
    EXPECT_EQ(zvxclient_unregisterCustomDevice("box"), ERROR_ok);
}

/// What a push and a pull of one period give, and what the pull leaves in a buffer that held 99s.
struct Period_Answers {
    unsigned pushed;
    unsigned pulled;
    short left_in_buffer;

    bool operator==(const Period_Answers&) const = default;
};

Period_Answers push_and_pull(const char* id, int frames = 480) {
    const Samples said(480, 1000);
    Samples buffer(2 * 480, 99);
    return {zvxclient_processCustomCaptureData(id, said.data(), frames),
            zvxclient_acquireCustomPlaybackData(id, buffer.data(), frames), buffer[0]};
}

void PrintTo(const Period_Answers& answers, std::ostream* out) {
    *out << '{' << answers.pushed << ", " << answers.pulled << ", " << answers.left_in_buffer << '}';
}

TEST_F(Sound, ACustomDeviceAnswersEachPeriodByWhoHasItOpen) {
    must(zvxclient_registerCustomDevice("both", "Both", 48000, 1, 48000, 2));
    must(zvxclient_registerCustomDevice("in", "In", 48000, 1, 0, 2));
    must(zvxclient_registerCustomDevice("out", "Out", 0, 1, 48000, 2));
    // A device counts as open from its registration: what no handler captures is dropped, and nothing is played.
    const Period_Answers unused{ERROR_ok, ERROR_no_playback_device_available, 99};
    EXPECT_EQ(push_and_pull("both"), unused);
    EXPECT_EQ(push_and_pull("in"), (Period_Answers{ERROR_ok, ERROR_invalid_playback_device, 99}));
    EXPECT_EQ(push_and_pull("out"),
              (Period_Answers{ERROR_invalid_capture_device, ERROR_no_playback_device_available, 99}));

    const Period_Answers silent{ERROR_ok, ERROR_there_is_no_sound_data_for_this_period, 0};
    must(zvxclient_openPlaybackDevice(handler, "custom", "both"));
    EXPECT_EQ(push_and_pull("both"), silent);
    must(zvxclient_openCaptureDevice(handler, "custom", "both"));
    EXPECT_EQ(push_and_pull("both"), silent);
    must(zvxclient_closePlaybackDevice(handler));
    EXPECT_EQ(push_and_pull("both"), unused);
    must(zvxclient_closeCaptureDevice(handler));
    EXPECT_EQ(push_and_pull("both"), unused);

    must(zvxclient_openPlaybackDevice(handler, "custom", "both"));
    const Samples said(480);
    Samples buffer(2 * 480, 99);
    const struct {
        const char* id;
        const short* samples;
        short* buffer;
        int frames;
        unsigned result;
    } arguments[]{
        {nullptr, said.data(), buffer.data(), 480, ERROR_invalid_parameter},
        {"both", nullptr, nullptr, 480, ERROR_invalid_parameter},
        {"both", nullptr, nullptr, 0, ERROR_invalid_parameter},
        {"both", said.data(), buffer.data(), -1, ERROR_invalid_parameter},
        {"", said.data(), buffer.data(), 480, ERROR_device_not_registered_known},
        {"none", said.data(), buffer.data(), 480, ERROR_device_not_registered_known},
    };
    for (const auto& call : arguments) {
        SCOPED_TRACE(testing::Message() << (call.id ? call.id : "null") << ' ' << call.frames);
        EXPECT_EQ(zvxclient_processCustomCaptureData(call.id, call.samples, call.frames), call.result);
        EXPECT_EQ(zvxclient_acquireCustomPlaybackData(call.id, call.buffer, call.frames), call.result);
    }
    EXPECT_THAT(buffer, Each(99));
    EXPECT_EQ(push_and_pull("both", 0), (Period_Answers{ERROR_ok, ERROR_ok, 99}));

    must(zvxclient_closePlaybackDevice(handler));
    must(zvxclient_unregisterCustomDevice("both"));
    const Period_Answers unknown{ERROR_device_not_registered_known, ERROR_device_not_registered_known, 99};
    EXPECT_EQ(push_and_pull("both"), unknown);
    for (const char* id : {"in", "out"}) must(zvxclient_unregisterCustomDevice(id));
}

TEST_F(Sound, TheLocalTestPlaysTheOwnVoiceAtTheChosenVolume) {
    must(zvxclient_setLocalTestMode(handler, LOCAL_TEST_LOOPBACK_ONLY));
    user.headset().say_tone(440);
    EXPECT_TRUE(user.headset().hears_tone(440));
    EXPECT_GT(user.get(zvxclient_getPreProcessorInfoValueFloat, "decibel_last_period"), -40);
    EXPECT_EQ(user.get(zvxclient_getPreProcessorConfigValue, "vad"), "false");
    EXPECT_EQ(zvxclient_setKeyPressedDuringChunk(), ERROR_ok);

    must(zvxclient_setPlaybackConfigValue(handler, "volume_modifier", "-60"));
    EXPECT_EQ(user.get(zvxclient_getPlaybackConfigValueAsFloat, "volume_modifier"), -60);
    EXPECT_TRUE(user.headset().hears_silence());
}

TEST_F(Sound, AWaveFileLoopsPausesAndEndsBeforeAGracefulShutdown) {
    const Temp_Folder folder;
    const std::string path = folder / "ring.wav";
    write_file(path, pcm_wave(tone(500, Headset::rate, Headset::rate / 2)));
    Headset& headset = user.headset();

    EXPECT_EQ(zvxclient_playWaveFileHandle(user.handler(), path.c_str(), 1, nullptr), ERROR_missing_required_parameter);
    const auto wave = user.get(zvxclient_playWaveFileHandle, path.c_str(), 1);
    EXPECT_TRUE(headset.hears_tone(500));
    must(zvxclient_pauseWaveFileHandle(handler, wave, 1));
    EXPECT_TRUE(headset.hears_silence());
    must(zvxclient_pauseWaveFileHandle(handler, wave, 0));
    const ZVX_VECTOR left{-1, 0, 0};
    must(zvxclient_set3DWaveAttributes(handler, wave, &left));
    EXPECT_TRUE(headset.hears(
        [](const auto& sound) { return sound.is_tone(500) && rms(sound.left) > 1.5 * rms(sound.right); }));
    must(zvxclient_closeWaveFileHandle(handler, wave));
    EXPECT_TRUE(headset.hears_silence());

    must(zvxclient_playWaveFile(handler, path.c_str()));
    must(zvxclient_initiateGracefulPlaybackShutdown(handler));
    user.await("onPlaybackShutdownCompleteEvent");
}

TEST_F(Sound, TheListOfAllowedWhisperers) {
    const std::array<std::uint16_t, 3> clients{4, 9, 0};
    must(zvxclient_setWhisperReceiveWhitelist(handler, clients.data()));
    must(zvxclient_allowWhispersFrom(handler, 5));
    must(zvxclient_removeFromAllowedWhispersFrom(handler, 9));
    EXPECT_THAT(user.get(zvxclient_getWhisperReceiveWhitelist), ElementsAre(4, 5));
    EXPECT_EQ(user.get(zvxclient_isWhisperReceiveWhitelisted, 5), 1);
    must(zvxclient_setWhisperReceiveWhitelist(handler, nullptr));
    EXPECT_THAT(user.get(zvxclient_getWhisperReceiveWhitelist), IsEmpty());
}

TEST(SoundCallbacks, EachSlotIsCalledAtItsStage) {
    static std::array<std::atomic<bool>, 5> called;
    const Client_Library library({
        .onEditPlaybackVoiceDataEvent = [](auto...) { called[0] = true; },
        .onEditPostProcessVoiceDataEvent = [](auto...) { called[1] = true; },
        .onEditMixedPlaybackVoiceDataEvent = [](auto...) { called[2] = true; },
        .onEditRawCapturedVoiceDataEvent =
            [](auto, auto, auto, auto, int* flags) {
                if (*flags == 0) called[3] = true;
            },
        .onEditCapturedVoiceDataEvent =
            [](auto, auto, auto, auto, int* flags) {
                if (*flags == 2) called[4] = true;
            },
    });
    User user("Ann");
    must(zvxclient_setLocalTestMode(user.handler(), LOCAL_TEST_LOOPBACK_ONLY));
    user.headset().say_tone(440);
    for (const auto& slot : called) EXPECT_TRUE(eventually([&] { return slot.load(); })) << &slot - called.data();
}

} // namespace
} // namespace com::zentravox::test
