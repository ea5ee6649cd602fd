/*
 * Runs the OpenSL ES backend against a simulated OpenSL ES, Java machine and Android log. Devices
 * are opened, started, stopped and closed through the base fixture, and sound is moved by hand:
 * play_buffer takes the queued block and lets the backend's callback supply the next, and
 * record_buffer hands in a captured one. Planned failures hit single calls of the library, and the
 * log shows which step met them.
 */
#include "platform/android/opensl/osles.hpp"

#include <thread>

#include "platform/backend_fixture.hpp"
#include "standins/android_log/control.hpp"
#include "standins/java/jvm.hpp"
#include "standins/opensl_es/control.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;
using audio::Device_Format;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class OpenSL_ES : public Backend_Fixture {
protected:
    void TearDown() override {
        // The backend owns the engine, so it has to go before the count; the fixture's members are
        // destroyed only after TearDown.
        backend.reset();
        EXPECT_EQ(opensl_es().live_objects(), 0);
    }

    int create(JavaVM* vm = java_vm()) {
        // The old backend goes first. If the creation then fails, backend stays null and no
        // earlier engine is left to be counted.
        backend.reset();
        auto result = audio::create_osles_backend(host.callbacks(), vm, m_context);
        if (result.index() == 1) backend = std::move(std::get<1>(result));
        return code_of(result);
    }

    static void set_audio_system(int rate, int frames, bool knows_frames = true) {
        JNIEnv* const env = java_env();
        const jclass system = env->FindClass("android/media/AudioSystem");
        env->CallStaticVoidMethod(system, env->GetStaticMethodID(system, "set", "(IIZ)V"), rate, frames, knows_frames);
        ASSERT_FALSE(env->ExceptionCheck());
    }

    /// The lines since the last call, without their tag.
    std::vector<std::string> logged() {
        auto lines = android_log();
        // The log is taken whole on each call. exchange stores its new length and yields the old
        // one, so with 3 lines seen and 5 present the first 3 are cut off.
        lines.erase(lines.begin(), lines.begin() + std::exchange(m_seen, std::ssize(lines)));
        for (std::string& line : lines) line.erase(line.find("/OpenSL ES:"), 11);
        return lines;
    }

private:
    const jobject m_context = application_context();
    std::ptrdiff_t m_seen = 0;
};

TEST_F(OpenSL_ES, ARampIsPlayedAndCapturedSampleForSample) {
    create();
    EXPECT_THAT(std::get<1>(backend->get_devices(playback)),
                ElementsAre(audio::Audio_Device_Info{"zvx.opensles.dummy.playbackdefault",
                                                     "zvx.opensles.dummy.playbackdefault"}));
    EXPECT_EQ(std::get<1>(backend->get_default_device(capture)).id, "zvx.opensles.dummy.capturedefault");
    run(playback);
    run(capture);
    EXPECT_THAT(opensl_settings(),
                ElementsAre(Pair("androidPlaybackStreamType", 0), Pair("androidRecordingPreset", 3),
                            Pair("capture millihertz", 48'000'000), Pair("playback millihertz", 48'000'000)));
    // Starting has queued one silent block. While it plays, the callback renders 1 to 480, so what
    // is heard runs one block behind the host: cycle 0 hears ramp(1, 480) and cycle 1 ramp(481,
    // 480).
    EXPECT_EQ(play_buffer(), Samples(480));
    for (int cycle = 0; cycle < 10; ++cycle) {
        EXPECT_EQ(play_buffer(), ramp(1 + 480 * cycle, 480));
        ASSERT_TRUE(record_buffer(ramp(cycle, 480)));
        EXPECT_EQ(captured.at(cycle), ramp(cycle, 480));
    }
    host.on_playback = [](const auto&) { return 0; };
    // This plays the last block of the ramp. Its callback gets 0 frames from the host and queues
    // silence, which the next call returns.
    play_buffer();
    EXPECT_EQ(play_buffer(), Samples(480));
}

TEST_F(OpenSL_ES, TheFormatIsTheOneThatAndroidPrefers) {
    struct Case {
        int rate, frames;
        bool knows_frames;
        int chosen_rate;
        std::size_t chosen_frames;
        std::string line;
    };
    // A rate of -1 gives way to 44100, while a count of -480 still leads to blocks of 480. Where
    // the frame count cannot be learnt, the usable rate of 16000 is dropped too, and 44100 and 256
    // are used.
    const Case cases[]{{16000, 96, true, 16000, 96, "I Preferred Sample Rate: 16000\n"},
                       {-1, -480, true, 44100, 480, "I Preferred Frame Count: -480\n"},
                       {16000, 96, false, 44100, 256, "I Setting default values.\n"}};
    for (const Case& given : cases) {
        set_audio_system(given.rate, given.frames, given.knows_frames);
        // A new native thread is not attached to the Java machine, so the creation has to attach
        // it for its questions and detach it again.
        std::thread([&] {
            create();
            EXPECT_EQ(java_env(), nullptr) << "The thread is still attached";
        }).join();
        EXPECT_EQ(std::get<1>(open(playback)), (Device_Format{1, 16, given.chosen_rate, SPEAKER_MONO}));
        start(playback);
        EXPECT_EQ(play_buffer(), Samples(given.chosen_frames));
        EXPECT_THAT(logged(), Contains(given.line));
    }
}

TEST_F(OpenSL_ES, WithoutJavaDevicesOpenButDoNotStart) {
    ASSERT_EQ(create(nullptr), ERR_OK);
    EXPECT_THAT(logged(), ElementsAre("I Created OpenSL ES Engine.\n", "E Don't have java vm.\n", "D Have context.\n"));
    for (const std::int8_t type : {playback, capture}) {
        EXPECT_EQ(std::get<1>(open(type)).samplesPerSecond, 48000);
        EXPECT_EQ(start(type), ERR_START);
    }
    EXPECT_THAT(logged(), Contains("E Failed to enqueue (0) in start_device\n"));
}

TEST_F(OpenSL_ES, CallsOutOfOrderAreRefused) {
    create();
    for (const std::int8_t type : {playback, capture}) {
        EXPECT_EQ(start(type), ERR_DEVICE_NOT_OPEN);
        EXPECT_EQ(stop(type), ERR_DEVICE_NOT_OPEN);
        run(type);
        EXPECT_EQ(code_of(open(type)), ERR_DEVICE_ALREADY_OPEN);
        EXPECT_EQ(start(type), type == capture ? ERR_ALREADY_STARTED : ERR_OK);
        EXPECT_EQ(stop(type), ERR_OK);
        EXPECT_EQ(stop(type), ERR_ALREADY_STOPPED);
        EXPECT_EQ(close(type), ERR_OK);
        // What remains is the engine, which lives as long as the backend and not as long as a
        // device.
        EXPECT_EQ(opensl_es().live_objects(), 1);
    }
    // Drops the lines of the loop, since the next match covers the whole log of one close. Closing
    // a closed device succeeds and merely logs.
    logged();
    EXPECT_EQ(close(capture), ERR_OK);
    EXPECT_THAT(logged(), ElementsAre("D OSLES::closeDevice\n", "E Recorder object interface already destroyed.\n",
                                      "D Device closed."));
    EXPECT_THAT((std::array{code_of(backend->get_devices(3)), code_of(open(0)), start(3), stop(3), close(3)}),
                testing::Each(ERR_UNKNOWN_DEVICETYPE));
    EXPECT_EQ(code_of(backend->associate_aec_device("", "", context)), ERR_NOT_IMPLEMENTED);
}

TEST_F(OpenSL_ES, EachFailedStepIsLoggedAndLeavesNothingAlive) {
    constexpr std::int8_t engine = 0;
    struct Case {
        std::int8_t type;
        const char* function;
        // Calls of the function that still succeed before the one that fails. With GetInterface
        // and 2, the player's configuration and play interfaces are obtained and its buffer queue
        // is refused.
        int sound_calls;
        std::string step;
    };
    const Case cases[]{
        {engine, "slCreateEngine", 0, "create OpenSL ES engine"},
        {engine, "Realize", 0, "realize OpenSL ES engine"},
        {engine, "GetInterface", 0, "get OpenSL ES engine interface"},
        {playback, "CreateOutputMix", 0, "create output mix"},
        {playback, "Realize", 0, "realize the output mix"},
        {playback, "CreateAudioPlayer", 0, "create audio player"},
        {playback, "GetInterface", 0, "get player android configuration interface"},
        {playback, "SetConfiguration", 0, "set configuration stream type"},
        {playback, "Realize", 1, "realize player"},
        {playback, "GetInterface", 1, "get play interface"},
        {playback, "GetInterface", 2, "get player buffer queue interface"},
        {playback, "RegisterCallback", 0, "register player buffer queue callback"},
        {playback, "SetPlayState", 0, "set play state to playing"},
        {playback, "GetInterface", 3, "get Volume interface"},
        {capture, "CreateAudioRecorder", 0, "create audio recorder"},
        {capture, "GetInterface", 0, "get record android configuration interface"},
        {capture, "Realize", 0, "realize audio recorder"},
        {capture, "GetInterface", 1, "get record interface"},
        {capture, "GetInterface", 2, "get record buffer queue interface"},
        {capture, "RegisterCallback", 0, "register record buffer queue callback"},
    };
    for (const auto& [type, function, sound_calls, step] : cases) {
        SCOPED_TRACE(step);
        // The engine's own calls are made before the failure is planned, so for a device row they
        // do not count towards sound_calls.
        create();
        opensl_es().fail(function, 1, sound_calls);
        EXPECT_EQ(type == engine ? create() : code_of(open(type)),
                  type == engine ? ERR_INIT_IMPL : ERR_DEVICE_NOT_OPEN);
        EXPECT_THAT(logged(), Contains("E Couldn't " + step + ".\n"));
        EXPECT_EQ(opensl_es().live_objects(), type == engine ? 0 : 1);
    }
}

TEST_F(OpenSL_ES, FailuresOfStartAndStopReachTheHostUnlessTheyAreHarmless) {
    struct Case {
        std::int8_t type;
        const char* function;
        int of_start;
        int of_stop;
    };
    const Case cases[]{{playback, "GetPlayState", ERR_START, ERR_OK},
                       {playback, "SetPlayState", ERR_START, ERR_STOP},
                       {capture, "GetRecordState", ERR_START, ERR_OK},
                       {capture, "SetRecordState", ERR_START, ERR_STOP},
                       {capture, "Clear", ERR_OK, ERR_OK}};
    for (const auto& [type, function, of_start, of_stop] : cases) {
        SCOPED_TRACE(function);
        create();
        open(type);
        opensl_es().fail(function, 1);
        EXPECT_EQ(start(type), of_start);
        // The first start fails in the rows that expect ERR_START, so it is repeated to give stop
        // a running device. In the Clear row the device already runs, and the answer is left
        // unchecked.
        start(type);
        opensl_es().fail(function, 1);
        EXPECT_EQ(stop(type), of_stop);
    }
}

TEST_F(OpenSL_ES, CallbacksThatMeetTheLockSkipTheHostAndKeepTheirBuffersGoing) {
    create();
    run(playback);
    run(capture);
    play_buffer();
    backend->lock_dsp();
    // This thread holds the lock, so the callbacks run on another one. They must not wait for it:
    // join would never return, as the unlock comes after it.
    std::thread([] {
        EXPECT_EQ(play_buffer(), ramp(1, 480));
        EXPECT_TRUE(record_buffer(ramp(1, 480)));
    }).join();
    backend->unlock_dsp();
    // The skipped callback queued silence without asking the host, whose ramp stood still
    // meanwhile and goes on at 481.
    EXPECT_EQ(play_buffer(), Samples(480));
    EXPECT_EQ(play_buffer(), ramp(481, 480));
    EXPECT_TRUE(record_buffer(ramp(2, 480)));
    EXPECT_THAT(captured, ElementsAre(ramp(2, 480)));
}

TEST_F(OpenSL_ES, ABufferThatIsRefusedEndsItsDirectionUntilTheNextStart) {
    create();
    run(playback);
    run(capture);
    logged();
    opensl_es().fail("Enqueue", 1);
    play_buffer();
    opensl_es().fail("Enqueue", 1);
    record_buffer(ramp(1, 480));
    EXPECT_THAT(logged(),
                ElementsAre("E enqueue method of sound buffer failed.\n", "E Failed to enqueue (0) in operator()\n"));
    EXPECT_THAT(captured, IsEmpty());
    // Nothing is queued any more, and without a block that plays there is no callback to queue
    // another.
    EXPECT_FALSE(play_buffer());
    start(playback);
    // The samples 1 to 480 are not lost: they come first after the restart, in place of the
    // silence that a first start queues.
    EXPECT_EQ(play_buffer(), ramp(1, 480));
}

} // namespace
} // namespace com::zentravox::test
