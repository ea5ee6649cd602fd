#pragma once

#include "platform/backend_fixture.hpp"
#include "platform/macos/core_audio.hpp"
#include "standins/core_audio/control.hpp"
#include "standins/core_foundation/control.hpp"
#include "support/wait.hpp"

namespace com::zentravox::test {

inline const std::string default_playback = "zv.coreAudio.dummy.playbackdefault";
inline const std::string default_capture = "zv.coreAudio.dummy.capturedefault";

/// A machine with a stereo speaker and a mono microphone. Nothing may be left alive after a test.
class Core_Audio_Fixture : public Backend_Fixture {
protected:
    using Lines = Recording_Host::Lines;

    Core_Audio_Fixture() {
        standin::plug({.uid = "speaker", .name = "Speaker", .outputs = 2});
        standin::plug({.uid = "mic", .name = "Microphone", .inputs = 1});
        standin::set_default_devices("speaker", "mic");
    }

    void TearDown() override {
        backend.reset();
        EXPECT_EQ(standin::core_audio().live_objects(), 0);
        EXPECT_EQ(standin::core_foundation().live_objects(), 0);
    }

    /// By default the monitor stays out of the way, because its scans would meet the failures that a test plans.
    void create(std::chrono::milliseconds monitor_period = std::chrono::hours(1)) {
        backend = std::get<1>(audio::create_core_audio_backend(host.callbacks(), {.monitor_period = monitor_period}));
    }

    /// One cycle of the speaker. It returns when the feeder has refilled its ring, to `lead` frames.
    Samples play(std::size_t frames = 480, std::size_t lead = 1440) {
        const Samples block = standin::play("speaker", frames).value();
        if (m_primed) m_played += frames;
        m_primed = true;
        // The feeder stores a block after it has released the lock, so each cycle keeps more than one block in hand.
        EXPECT_TRUE(eventually([&] { return rendered == static_cast<int>(m_played + lead) * playback_channels; }));
        static_cast<void>(locked([] { return 0; }));
        return block;
    }

    /// The next notifications, once there are that many.
    Lines notifications(std::size_t count) {
        Lines all;
        EXPECT_TRUE(eventually([&] {
            std::ranges::copy(host.notifications(), std::back_inserter(all));
            return all.size() >= count;
        }));
        return all;
    }

private:
    bool m_primed = false;
    std::size_t m_played = 0;
};

} // namespace com::zentravox::test
