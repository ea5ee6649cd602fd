// Plays the input as a wave file, once and as a loop, on two layouts of speakers.

#include <thread>

#include "audio/playback/wave/wave_play_data.hpp"
#include "support/audio_signal.hpp"
#include "support/temp_folder.hpp"

namespace {

using namespace com::zentravox;
using namespace com::zentravox::audio;

constexpr int periods = 6;
constexpr int period_frames = 2048;

void play(ASyncFileIOThread& io, const std::string& path, bool looping, const SpeakerChannelInfo& layout) {
    std::mutex render_mutex;
    playback::Wave_Play_Data wave(io, path, render_mutex, looping, playback::MonoSoundDestination::all_speakers);
    if (wave.initialize()) return;

    test::Samples samples(period_frames * layout.channels());
    // A wave that neither starts nor fails shows as a time-out.
    for (int played = 0; played < periods && !wave.finished(); std::this_thread::yield()) {
        wave.check_need_read_data();
        Sound_Block block{samples, layout};
        const std::lock_guard lock(render_mutex);
        played += wave.channel().renderTo(block, {});
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const test::Temp_Folder folder;
    static ASyncFileIOThread io;
    const std::string path = folder / "input.wav";
    test::write_file(path, text_of({data, size}));

    constexpr std::uint32_t seven_point_one = 0x63F;
    play(io, path, false, SpeakerChannelInfo(stereo_mask));
    play(io, path, true, SpeakerChannelInfo(seven_point_one));
    return 0;
}
