/*
 * Runs the capture chain in a test without a device. The rig registers one connection with a
 * manager and passes it sound in small blocks; the manager calls back with the samples, which a
 * test may edit in place, and the connection records the frames and status changes that result.
 * The callbacks are plain functions and find their rig through a static pointer set by capture, so
 * rigs must not capture at the same time.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/capture/capture_manager.hpp"
#include "audio/capture/pre_process_base.hpp"
#include "audio/common/encode_base.hpp"
#include "support/audio_signal.hpp"
#include "support/fake_connection_audio.hpp"

namespace com::zentravox::audio {

/// A connection that keeps what the capture chain gives it.
struct Recording_Connection : test::Fake_Connection_Audio {
    Voice_Generation_State should_generate_voice_data(bool) override {
        // Counted here, so a test sees how many blocks got as far as this question, whatever the
        // verdict.
        ++blocks;
        return verdict;
    }
    Error sendSoundPacket(Byte_View frame, CodecType) override {
        // Copied, because a view does not own its bytes.
        frames.push_back(to_bytes(frame));
        return Error::ok;
    }
    void talkStatusChanged(TalkStatus status) override { changes.emplace_back(blocks, status); }
    void onCaptureDeviceClosed() override { ++times_displaced; }

    // An empty frame is one without voice: of five frames with two empty, three count.
    std::size_t frames_with_voice() const { return frames.size() - std::ranges::count(frames, Bytes{}); }

    Voice_Generation_State verdict{.send_voice = true};
    int blocks = 0;
    std::vector<Bytes> frames;
    std::vector<std::pair<int, TalkStatus>> changes; ///< Each with its block, counted from 1.
    int times_displaced = 0;
};

/// One connection that captures from one device. Blocks are processed on the test's own thread.
class Capture_Rig {
public:
    using Edit = std::function<void(std::span<std::int16_t> samples, int channels, int& flags)>;

    struct Setup {
        int rate = 48000;
        int channels = 1;
        CodecType codec = CODEC_OPUS_VOICE;
        // Without this the manager gets no raw callback, and `edit_raw` is never called.
        bool raw_callback = false;
    };

    // Reads the parameter and not `m_setup`, which is declared after the manager and so is not yet
    // set when the manager is built.
    explicit Capture_Rig(Setup setup) : manager(setup.raw_callback ? on_raw : nullptr, on_processed), m_setup(setup) {
        EXPECT_EQ(manager.register_device(pre_processor, encoder, &connection, setup.codec, 10, "mode", "device",
                                          setup.rate, setup.channels, false),
                  Error::ok);
    }

    // Delegates first, since only the registration provides the pre-processor that takes the
    // settings.
    Capture_Rig(std::initializer_list<std::pair<const char*, const char*>> settings) : Capture_Rig(Setup{}) {
        for (const auto& [name, value] : settings) EXPECT_EQ(pre_processor->setConfigValue(name, value), Error::ok);
    }

    /// Delivers the sound as a device would, in blocks that are no multiple of 10 ms. The echo, interleaved, has as
    /// many frames as the sound.
    void capture(test::Sample_View sound, test::Sample_View echo = {}, std::uint32_t echo_channels = 1) {
        current = this;
        // 256 frames for each channel. At 48 kHz a 10 ms block needs 480, so the first delivery
        // completes none and the second leaves 32 over.
        const std::size_t step = 256 * m_setup.channels;
        for (std::size_t at = 0; at < sound.size(); at += step) {
            const std::size_t count = std::min(step, sound.size() - at);
            // The end is reached by pointer arithmetic, as indexing one past the last sample would
            // be out of range.
            Capture_Process_Sound_Info block{"mode", "device", {&sound[at], &sound[at] + count}};
            if (!echo.empty()) {
                // The echo may have another number of channels, so its place is found by frames:
                // sample 512 of stereo sound is frame 256, which starts at sample 256 of a mono
                // echo.
                const std::size_t frame = at / m_setup.channels, frames = count / m_setup.channels;
                const auto echo_block = echo.subspan(frame * echo_channels, frames * echo_channels);
                block.echo_samples.emplace(echo_block.begin(), echo_block.end());
                block.echo_frame_count = static_cast<int>(frames);
                block.echo_sample_rate = m_setup.rate;
                block.echo_channels = echo_channels;
            }
            manager.process_sound(block);
        }
    }

    // Declared before the manager, so that it outlives the pointer registered there.
    Recording_Connection connection;
    Capture_Manager manager;
    PreProcessBase* pre_processor = nullptr;
    Encode_Base* encoder = nullptr;

    Edit edit_raw;
    Edit edit_processed;
    test::Samples processed; ///< All that left the pre-processor, at 48 kHz.

private:
    static void on_raw(std::uint64_t, std::int16_t* samples, int frames, int channels, int* flags) {
        if (current->edit_raw) current->edit_raw({samples, samples + frames * channels}, channels, *flags);
    }

    static void on_processed(std::uint64_t, std::int16_t* samples, int frames, int channels, int* flags) {
        const std::span block(samples, samples + frames * channels);
        // Kept before the edit, so `processed` shows what the pre-processor made and not what the
        // test did to it.
        current->processed.insert(current->processed.end(), block.begin(), block.end());
        if (current->edit_processed) current->edit_processed(block, channels, *flags);
    }

    static inline Capture_Rig* current = nullptr;
    Setup m_setup;
};

} // namespace com::zentravox::audio
