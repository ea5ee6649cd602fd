#include <thread>

#include "platform/macos/core_audio_fixture.hpp"
#include "platform/macos/echo_buffer.hpp"
#include "platform/macos/render_get_data.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;
using audio::Device_Format;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class Core_Audio_Sound : public Core_Audio_Fixture {
protected:
    Core_Audio_Sound() { create(); }

    auto associate(const std::string& playback_id, std::uint32_t with = context) {
        return locked([&] { return backend->associate_aec_device("mic", playback_id, with); });
    }
};

TEST_F(Core_Audio_Sound, ARampIsPlayedAndCapturedSampleForSample) {
    plug({.uid = "mic", .inputs = 2});
    run(playback, "speaker");
    run(capture, "mic");
    EXPECT_EQ(play(), Samples(960));
    for (int cycle = 0; cycle < 20; ++cycle) {
        EXPECT_EQ(play(), ramp(1 + 960 * cycle, 960));
        // Also in cycles that are longer than the device has promised.
        const Samples said = ramp(cycle, 2 * (470 + cycle));
        ASSERT_TRUE(record("mic", said));
        ASSERT_THAT(captured, SizeIs(cycle + 1));
        EXPECT_EQ(captured.back(), said);
    }
}

TEST_F(Core_Audio_Sound, TheFeederLeadsByNoMoreThanHalfItsRing) {
    run(playback, "speaker");
    play(1024, 2048);
    for (int cycle = 0; cycle < 6; ++cycle) EXPECT_EQ(play(1024, 2048), ramp(1 + 2048 * cycle, 2048));
}

TEST_F(Core_Audio_Sound, AStoppedDeviceStaysSilentUntilItIsOpenedAgain) {
    for (const auto& [type, id] : {std::pair{playback, "speaker"}, {capture, "mic"}}) {
        const auto works = [&, type = type] {
            return type == playback ? standin::play("speaker", 480).has_value() : record("mic", ramp(1, 480));
        };
        run(type, id);
        EXPECT_EQ(stop(type, id), ERR_OK);
        EXPECT_EQ(start(type, id), ERR_OK);
        EXPECT_FALSE(works());
        close(type, id);
        run(type, id);
        EXPECT_TRUE(works());
    }
}

TEST_F(Core_Audio_Sound, BlocksThatMeetTheLockAreDeliveredInOrderWithTheirEchoes) {
    run(playback, "speaker");
    run(capture, "mic");
    EXPECT_EQ(std::get<1>(associate("speaker")), (Device_Format{2, 16, 48000, 1}));
    play();
    play();
    record("mic", ramp(1, 480)); // It makes the microphone a reader.
    const Samples first = play(), second = play();

    backend->lock_dsp();
    EXPECT_TRUE(record("mic", ramp(2, 480)));
    EXPECT_TRUE(record("mic", ramp(3, 480)));
    EXPECT_THAT(captured, SizeIs(1));
    backend->unlock_dsp();
    record("mic", ramp(4, 480));
    EXPECT_THAT(captured, ElementsAre(ramp(1, 480), ramp(2, 480), ramp(3, 480), ramp(4, 480)));
    EXPECT_THAT(echoes, ElementsAre(IsEmpty(), first, second, IsEmpty()));

    EXPECT_EQ(std::get<1>(associate("")), Device_Format{});
    play();
    record("mic", ramp(5, 480));
    EXPECT_THAT(echoes.back(), IsEmpty());
}

TEST_F(Core_Audio_Sound, AnEchoDeviceThatIsNotOpenIsProbed) {
    plug({.uid = "mic", .inputs = 1, .rate = 44100});
    EXPECT_EQ(code_of(associate("speaker")), ERR_DEVICE_NOT_OPEN);
    run(capture, "mic");
    EXPECT_EQ(code_of(associate("speaker", context + 1)), ERR_INVALID_CONTEXT_ID);
    EXPECT_EQ(code_of(associate("unknown")), ERR_COREAUDIO);
    EXPECT_EQ(std::get<1>(associate("speaker")), (Device_Format{2, 16, 48000, 1}));
    EXPECT_EQ(core_audio().live_objects(), 1);
    record("mic", ramp(1, 441));

    run(playback, "speaker");
    play();
    record("mic", ramp(1, 441));
    play();
    record("mic", ramp(1, 441));
    EXPECT_THAT(echoes, ElementsAre(IsEmpty(), IsEmpty(), SizeIs(2 * 480)));
}

TEST_F(Core_Audio_Sound, AHostThatKeepsTheLockLosesOnlyTheOldestSound) {
    run(capture, "mic");
    core_audio().fail("AudioUnitRender", -9);
    EXPECT_FALSE(record("mic", ramp(1, 8)));
    backend->lock_dsp();
    for (int block = 0; block < 1005; ++block) record("mic", ramp(block, 8));
    backend->unlock_dsp();
    ASSERT_THAT(captured, SizeIs(1000));
    EXPECT_EQ(captured.front(), ramp(5, 8));
}

TEST_F(Core_Audio_Sound, StoppingDoesNotWaitForTheLockThatTheFeederWaitsFor) {
    run(playback, "speaker");
    host.messages();
    backend->lock_dsp();
    for (int underrun = 1; underrun <= 6 + 30001; ++underrun) {
        ASSERT_EQ(standin::play("speaker", 4), Samples(8));
        ASSERT_THAT(host.messages(), SizeIs(underrun == 6 || underrun == 6 + 30001)) << underrun;
    }
    EXPECT_EQ(backend->stop_device(playback, "speaker", context), ERR_OK);
    backend->unlock_dsp();
    EXPECT_EQ(rendered, 0);
}

TEST_F(Core_Audio_Sound, RunningDevicesCanBeClosedUnderTheirCallbacks) {
    std::atomic<int> cycles = 0;
    const std::jthread hardware([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::microseconds(50))) {
            if (standin::play("speaker", 48) && record("mic", ramp(1, 48))) ++cycles;
        }
    });
    for (int round = 0; round < 30; ++round) {
        run(playback, "speaker");
        run(capture, "mic");
        associate("speaker");
        ASSERT_TRUE(eventually([&, before = cycles.load()] { return cycles > before + 2; }));
        EXPECT_EQ(close(playback, "speaker"), ERR_OK);
        EXPECT_EQ(close(capture, "mic"), ERR_OK);
    }
}

TEST(Core_Audio_Feeder, PlaysSilenceAheadOfWhatLittleItHas) {
    Recording_Host recording;
    const audio::Host host(recording.callbacks());
    std::atomic<int> fetches = 0;
    audio::RenderGetData feeder(host, 1, [&](std::span<std::int16_t> block, const std::stop_token& stop) {
        std::ranges::copy(ramp(1, block.size()), block.begin());
        if (++fetches == 2) {
            EXPECT_TRUE(eventually([&] { return stop.stop_requested(); }));
        }
    });
    Samples output(300);
    feeder.getData(output);
    ASSERT_TRUE(eventually([&] { return fetches == 2; }));
    output.assign(512, -1);
    feeder.getData(output);
    EXPECT_EQ(Samples(output.begin(), output.begin() + 212), Samples(212));
    EXPECT_EQ(Samples(output.begin() + 212, output.end()), ramp(1, 300));
}

TEST(Core_Audio_Echo, AReaderThatKeepsFallingBehindIsMovedToTheNewestBlock) {
    audio::EchoBuffer buffer(4, 1);
    Samples echo;
    int written = 0;
    const auto write_blocks = [&](int count) {
        for (; count > 0; --count, written += 4) buffer.write(ramp(written, 4));
    };
    EXPECT_FALSE(buffer.read("mic", 4, echo));
    buffer.write(ramp(0, 5));
    EXPECT_FALSE(buffer.read("mic", 1, echo));

    write_blocks(2 + 50);
    ASSERT_TRUE(buffer.read("mic", 8, echo));
    EXPECT_EQ(echo, ramp(written - 8, 8));

    write_blocks(2 + 1);
    EXPECT_FALSE(buffer.read("mic", 5, echo));
    ASSERT_TRUE(buffer.read("mic", 4, echo));
    EXPECT_EQ(echo, ramp(written - 4, 4));
}

} // namespace
} // namespace com::zentravox::test
