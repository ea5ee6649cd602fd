#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "support/playback_rig.hpp"
#include "support/scripted_decoder.hpp"
#include "support/temp_folder.hpp"
#include "support/wait.hpp"
#include "support/wave_bytes.hpp"

namespace com::zentravox::test {

class Watched_Connection final : public Fake_Connection_Audio {
public:
    audio::Infos3D getInfos3D(std::uint16_t client) const override {
        return client == placed_client ? ZVX_VECTOR{0, 0, 6} : ZVX_VECTOR{};
    }
    void clientStoppedTalking(std::uint16_t client, bool whisper) override {
        stopped.post(talker_key(client, whisper));
    }
    bool isPlaybackShuttingDown() const override { return shutting_down; }
    void playbackShutdownComplete() override {
        on_shutdown();
        shutdowns.post(true);
    }

    /// The only client who has a position: six units ahead.
    static constexpr std::uint16_t placed_client = 77;

    Mailbox<Talker_Key> stopped;
    std::atomic<bool> shutting_down = false;
    std::function<void()> on_shutdown;
    Mailbox<bool> shutdowns;
};

class Engine : public testing::Test {
protected:
    Engine() {
        connection.on_shutdown = [this] { rig->manager.unregister_device(&connection); };
        start({});
    }

    void start(audio::Playback_Callbacks callbacks) {
        rig.emplace(connection, std::move(callbacks));
        engine = rig->engine;
        rig->decoders->notifyAboutEndOfAllTransmission(id); // Makes the connection known, as its first packet would.
    }

    /// A new rig in place of the last, as for a listener who has heard nothing yet.
    Playback_Rig& restarted() {
        start({});
        return *rig;
    }

    /// Starts a talker whose samples all have one value.
    bool talk(Talker_Key key, std::int16_t value, int periods = 200, float volume_db = 0, bool priority = false) {
        const auto decoder = std::make_shared<Scripted_Decoder>();
        decoder->add_sound(Samples(960 * periods, value));
        return engine->add_sender(id, {key, decoder, volume_db, priority});
    }

    std::string wave_of(std::int16_t value, std::size_t frames = 96000) {
        const std::string path = folder / (std::to_string(value) + ".wav");
        write_file(path, pcm_wave(Samples(frames, value)));
        return path;
    }

    /// The first sample of the next period.
    int sample() { return rig->render().front(); }

    /// The same, once every ramp is over.
    int settled_sample() {
        for (int i = 0; i < 27; ++i) rig->render();
        return sample();
    }

    bool becomes(int value) {
        return eventually([&] { return sample() == value; });
    }

    Temp_Folder folder;
    Watched_Connection connection;
    const std::uint64_t id = connection.getSCBodyID();
    std::optional<Playback_Rig> rig;
    audio::Playback_Base* engine = nullptr;
};

} // namespace com::zentravox::test
