#pragma once

#include <CoreAudio/CoreAudioTypes.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "standins/control.hpp"

// The sound hardware has no thread of its own: each I/O cycle runs on the thread of the test that asks for it.
namespace com::zentravox::standin {

/// It counts the audio units.
Control& core_audio();

struct Audio_Hardware {
    std::string uid;
    std::string name;
    UInt32 outputs = 0; ///< Channels, each in a stream of its own.
    UInt32 inputs = 0;
    double rate = 48000;
    UInt32 format_flags = kAudioFormatFlagIsFloat;
    AudioChannelLayoutTag layout = kAudioChannelLayoutTag_Stereo;
    UInt32 bitmap = 0;
    std::vector<AudioChannelLabel> labels{};

    /// What the product has asked for.
    UInt32 buffer_frames = 512;
    std::optional<UInt32> requested_bitmap{};
};

/// A device of the same UID is replaced where it stands.
void plug(const Audio_Hardware& device);
void unplug(const std::string& uid);
Audio_Hardware plugged(const std::string& uid);

void set_default_devices(const std::string& output_uid, const std::string& input_uid);

/// Tells the listeners of the device's units.
void change_rate(const std::string& uid, double rate);

/// While it is set, every request for the list of devices fails.
void withhold_device_list(bool withheld);
int device_list_requests();

/// One cycle of the device's output. Nothing if no unit runs on it, or if the product refuses.
std::optional<std::vector<std::int16_t>> play(const std::string& uid, UInt32 frames);

/// One cycle of the device's input, in the channels that the product has chosen. False where `play` gives nothing.
bool record(const std::string& uid, std::span<const std::int16_t> samples);

} // namespace com::zentravox::standin
