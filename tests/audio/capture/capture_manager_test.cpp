/*
 * Checks which connection gets a device's sound when two want it, what refusals and device changes
 * leave behind, and which blocks a slow capture thread gives up. The fixture registers recording
 * connections with one manager. With process_sound a block is handled on the test's own thread, so
 * results can be read at once; after enqueue_process_sound another thread does the work, and
 * reading needs the manager's lock.
 */
#include <thread>

#include <gmock/gmock.h>

#include "audio/capture/capture_rig.hpp"
#include "audio/capture/capture_thread.hpp"
#include "support/log_capture.hpp"
#include "support/wait.hpp"

namespace com::zentravox::audio {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Capturing : testing::Test {
    // Fills in `pre_processor` and `encoder`, so after two calls these belong to the later
    // connection. Mode, rate and quality are fixed, as the tests vary only the rest.
    Error enrol(I_Connection_Audio& connection, const char* device, bool as_default = false, int channels = 1,
                unsigned codec = CODEC_OPUS_VOICE) {
        return manager.register_device(pre_processor, encoder, &connection, codec, 5, "mode", device, 48000, channels,
                                       as_default);
    }

    // At 48 kHz, 960 samples are two blocks of 10 ms in mono, but only one in stereo.
    static Capture_Process_Sound_Info block_from(const char* device) { return {"mode", device, test::Samples(960)}; }

    // Declared before the manager, which keeps pointers to them, so that they are destroyed after
    // it.
    Recording_Connection first, second;
    Capture_Manager manager{nullptr, nullptr};
    PreProcessBase* pre_processor = nullptr;
    Encode_Base* encoder = nullptr;
};

TEST_F(Capturing, TheConnectionActivatedLastGetsTheDevice) {
    ASSERT_EQ(enrol(first, "a"), Error::ok);
    ASSERT_EQ(enrol(second, "a"), Error::ok);
    manager.process_sound(block_from("a"));
    // Nobody has registered this device, so its sound must not add to the counts.
    manager.process_sound(block_from("another"));
    EXPECT_EQ(std::pair(first.blocks, second.blocks), std::pair(0, 2));
    EXPECT_EQ(first.times_displaced, 1);

    EXPECT_EQ(manager.setActive(&first), Error::ok);
    // Activating the holder again succeeds but displaces nobody, so the count for `second` stays
    // at 1.
    EXPECT_EQ(manager.setActive(&first), Error::ok);
    EXPECT_EQ(second.times_displaced, 1);
    EXPECT_EQ(second.changes.back().second, TALK_STATUS_SILENT);

    // `second` no longer holds the device, so its leaving must not disturb `first`.
    EXPECT_EQ(manager.unregister_device(&second), (Device_Ident{"mode", "a"}));
    EXPECT_EQ(manager.get_capturing_sch("mode", "a"), &first);
}

TEST_F(Capturing, RefusalsLeaveWhatWasThere) {
    EXPECT_EQ(enrol(first, "a", false, 1, 6), Error::internal_encoder);
    // The refused codec left no registration behind, so the connection is unknown here.
    EXPECT_EQ(manager.setActive(&first), Error::invalid_server_connection_handler_id);
    EXPECT_EQ(manager.get_current_device(&first).error, Error::no_capture_device_available);

    const test::Log_Capture log;
    EXPECT_EQ(enrol(first, "a", false, 3), Error::could_not_open_capture_device);
    EXPECT_TRUE(log.contains("Invalid channel count for capture 3"));
    // Unlike a refused codec, a device that cannot be opened leaves the connection registered,
    // only not capturing. That is why the codec can still be switched below, and why a second
    // device is refused.
    EXPECT_TRUE(manager.device_registered({"mode", "a"}));
    EXPECT_FALSE(manager.is_capturing(&first));

    Encode_Base* const kept = encoder;
    EXPECT_FALSE(manager.switchCodec(&first, 6, 5, encoder));
    EXPECT_TRUE(manager.switchCodec(&first, CODEC_OPUS_VOICE, 7, encoder));
    // A new quality for the same codec keeps the encoder object, so pointers to it stay valid.
    EXPECT_EQ(encoder, kept);
    EXPECT_EQ(enrol(first, "b"), Error::server_connection_handler_has_a_device_registered);
}

TEST_F(Capturing, ADeviceThatComesBackNamesWhoHadIt) {
    ASSERT_EQ(enrol(first, "a"), Error::ok);
    ASSERT_EQ(enrol(second, "a"), Error::ok);
    EXPECT_EQ(manager.set_temp_enabled_state("mode", "a", false), &second);
    EXPECT_THAT(manager.get_all_capturing_sch(), IsEmpty());
    // While the device is disabled nobody can take it. The failed try must not change who is named
    // when it returns, which is still `second`.
    EXPECT_EQ(manager.setActive(&first), Error::could_not_open_capture_device);

    EXPECT_EQ(manager.set_temp_enabled_state("mode", "a", true), &second);
    EXPECT_EQ(manager.setActive(&second), Error::ok);
}

TEST_F(Capturing, AFollowerOfTheDefaultMovesButDisplacesNobody) {
    ASSERT_EQ(enrol(first, "a", true), Error::ok);
    ASSERT_EQ(enrol(second, "c"), Error::ok);
    I_Connection_Audio* moved = nullptr;
    manager.switch_default_device("mode", "b", "a", moved, 48000, 2);
    manager.process_sound(block_from("b"));
    // The new device has two channels, so 960 samples are 480 frames, a single block.
    EXPECT_EQ(first.blocks, 1) << "in the new device's format";

    moved = nullptr;
    manager.switch_default_device("mode", "c", "b", moved, 48000, 1);
    EXPECT_EQ(moved, &first);
    // `second` chose this device itself and keeps capturing. The follower is registered for it
    // too, which gives the device both kinds of registration, but does not become active.
    EXPECT_THAT(manager.get_all_capturing_sch(), ElementsAre(&second));
    const auto state = manager.get_device_registration_state({"mode", "c"});
    EXPECT_TRUE(state.has_default_registration && state.has_explicit_registration);

    // Six channels cannot be captured, so the update ends capturing on the device.
    manager.update_device("mode", "c", 48000, 6);
    EXPECT_THAT(manager.get_all_capturing_sch(), IsEmpty());
}

TEST_F(Capturing, DevicesAndSettingsMayChangeWhileTheCaptureThreadWorks) {
    ASSERT_EQ(enrol(first, "a"), Error::ok);
    const auto blocks_processed = [&] {
        // The capture thread raises the count, so it is read only under the lock that holds off
        // processing.
        const Capture_Manager::SoundProcessLock lock(&manager);
        return first.blocks;
    };
    for (unsigned round = 0; round < 12; ++round) {
        const int before = blocks_processed();
        // Joined at the end of each round, so the changes below can coincide with blocks still
        // being delivered.
        std::jthread device([&] {
            for (int i = 0; i < 5; ++i) {
                manager.enqueue_process_sound(std::make_unique<Capture_Process_Sound_Info>(block_from("a")));
            }
        });
        ASSERT_TRUE(test::eventually([&] { return blocks_processed() > before; }));
        pre_processor->setConfigValue(round % 2 ? "aec" : "typing_suppression", round % 3 ? "true" : "false");
        pre_processor->setKeyPressedDuringChunk();
        // Twelve rounds go through codecs 0 to 5 twice. `encoder` is passed along because a switch
        // may replace the object.
        manager.switchCodec(&first, round % 6, round, encoder);
        manager.update_device("mode", "a", round % 3 ? 44100 : 16000, 1 + round % 2);
    }
}

TEST(Capture_Thread, ThatFallsBehindItsDeviceLosesTheOldestBlocks) {
    // Declared before the thread, whose callback uses them, so that they outlive it.
    std::mutex mutex;
    std::condition_variable changed;
    bool stalled = true;
    std::vector<int> processed;
    Capture_Thread thread([&](const Capture_Process_Sound_Info& block) {
        std::unique_lock lock(mutex);
        processed.push_back(block.frame_count);
        changed.notify_all();
        changed.wait(lock, [&] { return !stalled; });
    });
    const auto block = [](int number, std::size_t samples) {
        auto info = std::make_unique<Capture_Process_Sound_Info>();
        info->samples.resize(samples);
        // The echo is as long as the sound, so a block holds twice `samples` in all.
        info->echo_samples.emplace(samples);
        info->frame_count = number;
        return info;
    };
    thread.enqueue(block(0, 1));
    {
        std::unique_lock lock(mutex);
        // Once block 0 is inside the callback the thread is held there and the queue is empty, so
        // what happens to the later blocks does not depend on timing.
        ASSERT_TRUE(changed.wait_for(lock, test::patience, [&] { return !processed.empty(); }));
    }

    const test::Log_Capture log;
    const std::size_t samples = Capture_Thread::max_queued_samples / 8;
    for (int number = 1; number <= 10; ++number) thread.enqueue(block(number, samples / 2));
    // This block alone exceeds the limit, so neither it nor the ten before it can stay. Only block
    // 12 is left, which makes 11 dropped.
    thread.enqueue(block(11, 2 * Capture_Thread::max_queued_samples));
    thread.enqueue(block(12, samples / 2));
    {
        // Changed under the mutex, so that the waiting callback cannot miss it between its check
        // and its sleep.
        const std::lock_guard lock(mutex);
        stalled = false;
    }
    changed.notify_all();
    ASSERT_TRUE(test::eventually([&] {
        const std::lock_guard lock(mutex);
        return processed.back() == 12;
    }));
    EXPECT_THAT(processed, ElementsAre(0, 12));
    EXPECT_TRUE(log.contains("capture queue overflow: dropped 11 blocks"));

    // Sound and echo together, four such blocks fill half of the limit, so none may be lost
    // however slowly the thread takes them.
    for (int number = 13; number <= 16; ++number) thread.enqueue(block(number, samples / 2));
    ASSERT_TRUE(test::eventually([&] {
        const std::lock_guard lock(mutex);
        return processed.back() == 16;
    }));
    EXPECT_THAT(processed, ElementsAre(0, 12, 13, 14, 15, 16)) << "a queue within its limit loses nothing";
}

TEST(Capture_Callback, MayCloseTheDeviceThatItIsCalledFor) {
    Capture_Rig rig(Capture_Rig::Setup{});
    // The callback runs in the middle of processing. The block under way still reaches the
    // connection, while the remaining ones of these ten find no registered device.
    rig.edit_processed = [&](auto&&...) { rig.manager.unregister_device(&rig.connection); };
    rig.capture(test::Samples(4800));
    EXPECT_EQ(rig.connection.blocks, 1);
    EXPECT_EQ(rig.connection.changes.back().second, TALK_STATUS_SILENT);
}

} // namespace
} // namespace com::zentravox::audio
