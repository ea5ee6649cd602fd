/*
 * Gives the backend tests a host with known sound and short calls on the backend. The playback
 * callback fills blocks with a rising ramp and the capture callback stores what arrives, both
 * using the channel counts that open took from the device's format. Derived fixtures create the
 * backend; after that a device is opened and then started, under the processing lock.
 */
#pragma once

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <numeric>

#include "audio/backend/i_sound_backend.hpp"
#include "soundbackends/recording_host.hpp"
#include "support/audio_signal.hpp"

namespace com::zentravox::test {

inline constexpr std::int8_t playback = DEVICETYPE_PLAYBACK;
inline constexpr std::int8_t capture = DEVICETYPE_CAPTURE;

/// Consecutive values, in which a lost, repeated or swapped sample shows.
inline Samples ramp(int first, std::size_t count) {
    Samples samples(count);
    std::iota(samples.begin(), samples.end(), first);
    return samples;
}

/// The error of a backend's answer, or ERR_OK.
template <class Value>
int code_of(const audio::Backend_Result<Value>& result) {
    return result.index() == 0 ? std::get<int>(result) : ERR_OK;
}

/// The host of a built-in backend. It plays a ramp from 1 on, and keeps what is captured.
class Backend_Fixture : public testing::Test {
protected:
    static constexpr std::uint32_t context = 7;

    Backend_Fixture() {
        host.on_playback = [this](const zvxsoundbackend_playbackParams& block) {
            EXPECT_EQ(block.contextId, context);
            // The ramp continues across blocks: 480 stereo frames take 1 to 960, and the next
            // block begins at 961. A block counts frames, so its count is multiplied by the
            // channels.
            const Samples sound = ramp(rendered + 1, block.sampleCount * playback_channels);
            std::ranges::copy(sound, static_cast<std::int16_t*>(block.sampleBuffer));
            rendered += static_cast<int>(sound.size());
            return block.sampleCount;
        };
        host.on_capture = [this](const auto& block, const zvxsoundbackend_captureParams* echo) {
            EXPECT_EQ(block.contextId, context);
            EXPECT_TRUE(!echo || echo->contextId == 1);
            captured.push_back(copy(block, capture_channels));
            echoes.push_back(echo ? copy(*echo, playback_channels) : Samples{});
        };
    }

    /// Calls the function under the processing lock, as the device layer would.
    auto locked(const auto& function) {
        backend->lock_dsp();
        const auto result = function();
        backend->unlock_dsp();
        return result;
    }

    audio::Backend_Result<audio::Device_Format> open(std::int8_t type, const std::string& id = "") {
        return locked([&] {
            const auto result = backend->open_device(type, id, context);
            const auto* format = std::get_if<audio::Device_Format>(&result);
            // This has to be known before the device starts, since the callbacks size their copies
            // by it. A failed open leaves the count as it was.
            if (format) (type == playback ? playback_channels : capture_channels) = format->channels;
            return result;
        });
    }

    int start(std::int8_t type, const std::string& id = "") {
        return locked([&] { return backend->start_device(type, id, context); });
    }
    int stop(std::int8_t type, const std::string& id = "") {
        return locked([&] { return backend->stop_device(type, id, context); });
    }
    int close(std::int8_t type, const std::string& id = "") {
        return locked([&] { return backend->close_device(type, id, context); });
    }

    void run(std::int8_t type, const std::string& id = "") {
        // A fatal assertion returns from run alone, so the calling test goes on even if the device
        // did not open.
        ASSERT_EQ(code_of(open(type, id)), ERR_OK);
        ASSERT_EQ(start(type, id), ERR_OK);
    }

    Recording_Host host;
    int playback_channels = 1;
    int capture_channels = 1;
    // Atomic because a backend may render on its own thread while the test reads the count.
    std::atomic<int> rendered = 0; ///< Samples.
    std::vector<Samples> captured;
    std::vector<Samples> echoes; ///< One for each captured block; empty where it had none.
    // Declared last so that it is destroyed first, while the host and the vectors that the
    // callbacks use still exist.
    std::unique_ptr<audio::I_Sound_Backend> backend;

private:
    static Samples copy(const zvxsoundbackend_captureParams& block, int channels) {
        const auto* first = static_cast<const std::int16_t*>(block.sampleBuffer);
        return {first, first + block.sampleCount * channels};
    }
};

} // namespace com::zentravox::test
