// usage: plugin_host PLAYED CAPTURED
// Loops one file of 16-bit stereo on the default playback device, and records the default capture device into the
// other, until a line comes on standard input.

#include <algorithm>
#include <fstream>
#include <iostream>

#include "soundbackends/recording_host.hpp"

namespace {

using com::zentravox::test::Recording_Host;

// Two channels of two bytes each. The callbacks multiply sampleCount by it, so a block of 480
// samples moves 1920 bytes.
constexpr int frame_bytes = 4;
constexpr std::uint32_t context = 5;

// Stops at the first step that fails. The default device must be listed exactly once under the
// same ID and name, before it is opened. The last line printed gives channels, bits, rate and
// mask, in that order.
bool run_default_device(void* handle, std::int8_t type, const char* direction) {
    const std::string device = Recording_Host::default_device(handle, type);
    if (std::ranges::count(Recording_Host::devices(handle, type), device) != 1) return false;
    std::cout << direction << " lists " << device << std::endl;

    // The ID ends at the first space, because the host joins ID and name with one. Later spaces
    // belong to the name.
    const std::string id = device.substr(0, device.find(' '));
    Recording_Host::Format format{};
    if (Recording_Host::open(handle, type, id, context, format) != ERR_OK) return false;
    if (zvxsoundbackend_startDevice(handle, type, id.c_str(), context) != ERR_OK) return false;
    std::cout << direction << " runs";
    for (const int number : format) std::cout << ' ' << number;
    std::cout << std::endl;
    return true;
}

} // namespace

int main(int count, char** arguments) {
    if (count != 3) return 2;
    std::ifstream played(arguments[1], std::ios::binary);
    std::ofstream captured(arguments[2], std::ios::binary);

    Recording_Host host;
    host.on_playback = [&](const zvxsoundbackend_playbackParams& block) {
        if (played.peek() == EOF) played.seekg(0);
        played.read(static_cast<char*>(block.sampleBuffer), block.sampleCount * frame_bytes);
        return block.sampleCount;
    };
    host.on_capture = [&](const zvxsoundbackend_captureParams& block, const auto*) {
        // Flushed with each block, because the file is read by others while this program still
        // runs.
        captured.write(static_cast<const char*>(block.sampleBuffer), block.sampleCount * frame_bytes).flush();
    };

    void* handle = nullptr;
    const auto callbacks = host.callbacks();
    if (zvxsoundbackend_isSupported() != ERR_OK || zvxsoundbackend_initialize(&handle, &callbacks) != ERR_OK) return 1;
    zvxsoundbackend_lockDSP(handle);
    // Capture is tried only once playback runs.
    const bool running = run_default_device(handle, DEVICETYPE_PLAYBACK, "playback") &&
                         run_default_device(handle, DEVICETYPE_CAPTURE, "capture");
    zvxsoundbackend_unlockDSP(handle);
    if (running) std::cin.get();
    zvxsoundbackend_finalize(handle);
    // Taken after finalizing, so that messages from the shutdown are included. They go to the
    // error stream and leave the device lines on standard output undisturbed.
    for (const std::string& message : host.messages()) std::cerr << message << '\n';
    return running ? 0 : 1;
}
