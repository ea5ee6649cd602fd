/*
 * Checks which format a Core Audio device is opened with, how calls are matched to open devices,
 * and what a failed call of the simulated system leads to. Devices are plugged in with chosen
 * channels and layouts and opened through the base fixture; then the format, the host's messages
 * and the count of live objects are compared. Reading the messages takes them away, so a test sees
 * those since its last look. Planned failures count calls, which ties the tables to the order in
 * which opening makes them.
 */
#include "platform/macos/core_audio_fixture.hpp"

namespace com::zentravox::test {
namespace {

using namespace standin;
using audio::Device_Format;
using testing::Contains;
using testing::ElementsAre;

class Core_Audio_Opening : public Core_Audio_Fixture {
protected:
    Core_Audio_Opening() { create(); }

    Device_Format format_of(std::int8_t type, const std::string& id) {
        const auto result = open(type, id);
        // Closed again at once, so that the same id can be opened in the next round. After a
        // failed open the answer of close does not matter.
        close(type, id);
        return result.index() == 0 ? Device_Format{} : std::get<1>(result);
    }
};

TEST_F(Core_Audio_Opening, IsKnownByItsDirectionIdAndContext) {
    plug({.uid = "headset", .outputs = 2, .inputs = 6, .rate = 44100});
    EXPECT_EQ(std::get<1>(open(playback, "headset")), (Device_Format{2, 16, 44100, 0x3}));
    EXPECT_THAT(host.messages(), ElementsAre("4 Opened playback device with 2 channels at 44100 Hz",
                                             "3 BufferFrameSizeRange = 14,  4096"));
    // Six inputs are still captured as two channels, and the same uid can be open once for each
    // direction.
    EXPECT_EQ(std::get<1>(open(capture, "headset")), (Device_Format{2, 16, 44100, 0x3}));
    EXPECT_EQ(format_of(capture, default_capture), (Device_Format{1, 16, 48000, SPEAKER_MONO}));
    EXPECT_EQ(format_of(playback, ""), (Device_Format{2, 16, 48000, 0x3}));

    EXPECT_EQ(code_of(open(playback, "headset")), ERR_DEVICE_ALREADY_OPEN);
    EXPECT_EQ(code_of(open(playback, "unknown")), ERR_COREAUDIO);
    EXPECT_EQ(code_of(open(3, "headset")), ERR_UNKNOWN_DEVICETYPE);
    EXPECT_EQ(start(3, "headset"), ERR_UNKNOWN_DEVICETYPE);
    EXPECT_EQ(start(playback, "speaker"), ERR_DEVICE_NOT_OPEN);
    EXPECT_EQ(backend->close_device(playback, "headset", context + 1), ERR_INVALID_CONTEXT_ID);
    // These are the headset's playback and capture. The refused calls added nothing, and closing
    // with another context closed nothing.
    EXPECT_EQ(core_audio().live_objects(), 2);
}

TEST_F(Core_Audio_Opening, TakesItsSpeakersFromThePreferredLayout) {
    struct Case {
        AudioChannelLayoutTag tag;
        std::vector<AudioChannelLabel> labels;
        std::uint32_t mask;
        // The bitmap requested from the audio unit equals the reported mask unless a row says
        // otherwise: mono and the mask 0x30000000 are requested as 0x1 and 0x3.
        std::uint32_t bitmap = mask;
    };
    // The upper 16 bits of a tag name the layout and the lower 16 its channel count. Tag 1 << 16
    // takes the mask from the device's bitmap, here 0x60F, and tag 0 builds it from the labels,
    // where 0 and a repeated label add nothing: {1, 0, 2, 2} gives 0x3.
    const Case cases[]{
        {1 << 16, {}, 0x60F},
        {100 << 16 | 1, {}, SPEAKER_MONO, 0x1},
        {102 << 16 | 2, {}, 0x30000000, 0x3},
        {106 << 16 | 2, {}, 0x30000000, 0x3},
        {108 << 16 | 4, {}, 0x33},
        {109 << 16 | 5, {}, 0x37},
        {110 << 16 | 6, {}, 0x137},
        {111 << 16 | 8, {}, 0x737},
        {112 << 16 | 8, {}, 0x2D033},
        {121 << 16 | 6, {}, 0x3F},
        {125 << 16 | 7, {}, 0x70F},
        {128 << 16 | 8, {}, 0x63F},
        {139 << 16 | 6, {}, 0x707},
        {140 << 16 | 7, {}, 0x637},
        {141 << 16 | 6, {}, 0x137},
        {148 << 16 | 7, {}, 0x6C7},
        {0, {1, 2, 44, 33, 34}, 0x37},
        {0, {301, 302}, 0x30000000, 0x3},
        {0, {1, 0, 2, 2}, 0x3},
        {0, {99}, SPEAKER_MONO, 0x1},
        {0, {0, 0}, 0x3},
    };
    for (const auto& [tag, labels, mask, bitmap] : cases) {
        plug({.uid = "hall", .outputs = 8, .layout = tag, .bitmap = 0x60F, .labels = labels});
        // The channel count is the number of bits in the mask and not the 8 outputs: 0x37 has five
        // bits and opens with five channels.
        EXPECT_EQ(format_of(playback, "hall"), (Device_Format{std::popcount(mask), 16, 48000, mask})) << (tag >> 16);
        EXPECT_EQ(plugged("hall").requested_bitmap, bitmap) << (tag >> 16);
    }
    EXPECT_THAT(host.messages(), Contains(testing::StartsWith("4 No speakers assigned to channels.")).Times(1));
}

TEST_F(Core_Audio_Opening, RefusesUnusableLayoutsAndSamples) {
    plug({.uid = "odd", .outputs = 2, .layout = 147 << 16 | 2});
    EXPECT_EQ(code_of(open(playback, "odd")), ERR_COREAUDIO);
    plug({.uid = "odd", .outputs = 2, .format_flags = kAudioFormatFlagIsPacked});
    EXPECT_EQ(code_of(open(playback, "odd")), ERR_COREAUDIO);
    EXPECT_THAT(host.messages(),
                ElementsAre("1 initChannelFormat did not return usable channels\n", "1 invalid formatFlags"));
}

TEST_F(Core_Audio_Opening, ReportsEachFailedCallAndLeavesNothingAlive) {
    constexpr auto get = "AudioObjectGetPropertyData", get_size = "AudioObjectGetPropertyDataSize";
    constexpr auto set = "AudioUnitSetProperty";
    struct Case {
        std::int8_t type;
        const char* function;
        // Calls that succeed before the failing one, needed because one function serves several
        // steps: for playback, the second AudioUnitSetProperty sets the stream format.
        int sound_calls;
        std::string report;
        // ERR_OK marks a failure that is reported but does not keep the device from opening.
        int code = ERR_COREAUDIO;
    };
    const Case cases[]{
        {playback, get, 0, "1 Couldn't get audio device id for uid: "},
        {playback, "AudioComponentInstanceNew", 0, "1 AudioComponentInstanceNew"},
        {playback, "AudioUnitInitialize", 0, "1 AudioUnitInitialize"},
        {playback, set, 0, "1 AudioUnitSetProperty(kAudioOutputUnitProperty_CurrentDevice)"},
        {playback, "AudioUnitGetProperty", 0, "1 AudioUnitGetProperty(kAudioUnitScope_(In|Out)put)"},
        {playback, get_size, 0, "1 AudioObjectGetPropertyDataSize(kAudioDevicePropertyPreferredChannelLayout)"},
        {playback, get, 1, "1 AudioObjectGetPropertyData(kAudioDevicePropertyPreferredChannelLayout)"},
        {playback, set, 1, "1 AudioUnitSetProperty(kAudioUnitProperty_StreamFormat)"},
        {playback, set, 2, "2 AudioUnitSetProperty(kAudioUnitProperty_AudioChannelLayout) for in", ERR_OK},
        {playback, "AudioUnitAddPropertyListener", 0, "1 AudioUnitAddPropertyListener", ERR_OK},
        {playback, get, 3, "1 AudioDeviceGetProperty(kAudioDevicePropertyBufferFrameSize"},
        {playback, set, 3, "1 AudioUnitSetProperty(kAudioUnitProperty_SetRenderCallback)"},
        {capture, set, 0, "1 AudioUnitSetProperty(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Input)"},
        {capture, set, 1, "1 AudioUnitSetProperty(kAudioOutputUnitProperty_EnableIO, kAudioUnitScope_Output)"},
        {capture, get_size, 0, "1 get size AudioObjectGetPropertyDataSize(kAudioDevicePropertyStreamConfiguration)",
         ERR_OK},
        {capture, get, 1, "1 AudioObjectGetPropertyData(kAudioDevicePropertyStreamConfiguration)", ERR_OK},
        {capture, set, 3, "1 AudioUnitSetProperty(kAudioUnitProperty_StreamFormat)"},
        {capture, set, 4, "1 AudioUnitSetProperty(kAudioOutputUnitProperty_SetInputCallback)"},
    };
    for (const auto& [type, function, sound_calls, report, code] : cases) {
        SCOPED_TRACE(report);
        const std::string id = type == playback ? "speaker" : "mic";
        core_audio().fail(function, -9, sound_calls);
        EXPECT_EQ(code_of(open(type, id)), code);
        EXPECT_THAT(host.messages(), Contains(report + " error: (-9)Status -9.\n"));
        // An opened device accounts for one object; a failed opening must have released what it
        // had made.
        EXPECT_EQ(core_audio().live_objects(), code == ERR_OK ? 1 : 0);
        EXPECT_EQ(close(type, id), code == ERR_OK ? ERR_OK : ERR_DEVICE_NOT_OPEN);
    }
    core_audio().fail("AudioComponentFindNext", 1);
    EXPECT_EQ(code_of(open(playback, "speaker")), ERR_COREAUDIO);
    EXPECT_THAT(host.messages(), ElementsAre("1 AudioComponentFindNext"));
}

TEST_F(Core_Audio_Opening, FallsBackToMonoWhereStereoCaptureIsRefused) {
    plug({.uid = "mic", .inputs = 2});
    // Three property calls succeed and the fourth, which sets the stream format, fails. Another
    // attempt with one channel goes through, while the mono mic of the table above has nothing to
    // fall back to.
    core_audio().fail("AudioUnitSetProperty", -9, 3);
    EXPECT_EQ(format_of(capture, "mic"), (Device_Format{1, 16, 48000, SPEAKER_MONO}));
}

TEST_F(Core_Audio_Opening, SurvivesAUnitThatDoesNotStartOrStop) {
    open(playback, "speaker");
    core_audio().fail("AudioOutputUnitStart", -9);
    EXPECT_EQ(start(playback, "speaker"), ERR_COREAUDIO);
    // The failed start has left the device open and not started, so starting again works.
    EXPECT_EQ(start(playback, "speaker"), ERR_OK);
    play();
    // The ramp is heard from the second cycle on, and 480 frames of two channels make 960 samples.
    EXPECT_EQ(play(), ramp(1, 960));
    core_audio().fail("AudioOutputUnitStop", -9);
    EXPECT_EQ(stop(playback, "speaker"), ERR_COREAUDIO);
    // Although stop reports the error, the speaker gets no more sound from the backend.
    EXPECT_FALSE(standin::play("speaker", 480));
}

} // namespace
} // namespace com::zentravox::test
