#pragma once

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/capture/capture_manager.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/device/sound_device_manager.hpp"
#include "audio/playback/manager/playback_manager.hpp"
#include "scripted_sound_system.hpp"
#include "support/audio_signal.hpp"
#include "support/fake_connection_audio.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"

namespace com::zentravox::audio {

using testing::ElementsAre;
using testing::IsEmpty;

/// A connection that opens devices as the real one does, and notes what the device layer tells it.
class Device_User : public test::Fake_Connection_Audio {
public:
    Device_User(Sound_Device_Manager& devices, Capture_Manager& capture, std::uint64_t id = 1)
        : Fake_Connection_Audio(id), m_devices(devices), m_capture(capture) {}

    ~Device_User() override {
        close(MODE_CAPTURE);
        close(MODE_PLAYBACK);
    }

    Error open(Direction direction, const std::string& device_id = {}, const std::string& mode = {}) {
        const Sound_Device_Manager::Lock lock(&m_devices);
        const Capture_Manager::SoundProcessLock processing(&m_capture);
        if (direction == MODE_PLAYBACK) return m_devices.openPlaybackDevice(playback, decoders, this, mode, device_id);
        return m_devices.openCaptureDevice(pre_processor, encoder, this, CODEC_OPUS_VOICE, 10, mode, device_id);
    }

    void close(Direction direction) {
        const Sound_Device_Manager::Lock lock(&m_devices);
        direction == MODE_PLAYBACK ? m_devices.closePlaybackDevice(this) : m_devices.closeCaptureDevice(this);
    }

    std::vector<std::string> take_news() { return std::exchange(m_news, {}); }

    Playback_Base* playback = nullptr;
    DecodeManager* decoders = nullptr;
    PreProcessBase* pre_processor = nullptr;
    Encode_Base* encoder = nullptr;

private:
    Error tempDisablePlaybackDevice() override { return note("playback off"); }
    Error tempEnablePlaybackDevice() override { return note("playback on"); }
    Error updateSelfClient(const char*) override { return note("capture off"); }
    Error internalSetActive() override {
        note("capture on");
        return m_capture.setActive(this);
    }

    Error note(const char* news) {
        m_news.emplace_back(news);
        return Error::ok;
    }

    Sound_Device_Manager& m_devices;
    Capture_Manager& m_capture;
    std::vector<std::string> m_news;
};

/// Hooks through which every connection plays a 1 kHz tone on its first channel, and shows what it captured.
struct Sound_Hooks {
    static constexpr double hertz = 1000;
    static inline test::Mailbox<test::Samples> captured;

    static void on_capture(std::uint64_t, std::int16_t* samples, int frames, int channels, int*) {
        captured.post(test::channel_of({samples, static_cast<std::size_t>(frames * channels)}, 0, channels));
    }

    static Playback_Callbacks playing_a_tone() {
        const auto play = [second = test::tone(hertz, 48000, 48000), position = std::size_t{0}](
                              std::uint64_t, std::int16_t* samples, int frames, int channels, const std::uint32_t*,
                              std::uint32_t* fill_mask) mutable {
            for (int frame = 0; frame < frames; ++frame) samples[frame * channels] = second[position++ % second.size()];
            *fill_mask |= 1;
        };
        return {.onEditMixedPlaybackVoiceDataEvent = play};
    }

    /// Waits for a captured block that is mostly this tone.
    static bool captures_tone(double tone_hertz) {
        return test::eventually([&] {
            while (!captured.empty()) {
                if (test::amplitude_at(captured.next().value(), tone_hertz, 48000) > 8000) return true;
            }
            return false;
        });
    }
};

/// A device manager, the real managers around it, and a scripted plug-in below it.
class Device_Fixture : public testing::Test {
protected:
    Device_Fixture() { list_changes.clear(); }

    /// Loads what has been installed.
    void create_manager(const Sound_Platform& platform = {linux_discovery}) {
        const auto changed = [](const char* mode, int direction) {
            list_changes.push_back(concat(mode, ' ', name_of(static_cast<Direction>(direction))));
        };
        devices.emplace(capture, playback, changed, resources.path().string(), platform);
    }

    void load() {
        system.install(plugins);
        create_manager();
        system.take_calls();
    }

    Device_User connect() { return {*devices, capture, ++m_connections}; }

    static inline std::vector<std::string> list_changes;

    const test::Log_Capture log;
    const test::Temp_Folder resources;
    const std::filesystem::path plugins = resources / "soundbackends";
    test::Scripted_Sound_System system;
    test::Scripted_Sound_System second_system;
    Capture_Manager capture{&Sound_Hooks::on_capture, nullptr};
    Playback_Manager playback{Sound_Hooks::playing_a_tone()};
    std::optional<Sound_Device_Manager> devices;

private:
    std::uint64_t m_connections = 0;
};

} // namespace com::zentravox::audio
