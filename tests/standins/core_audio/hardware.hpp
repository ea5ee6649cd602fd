#pragma once

#include <CoreAudio/CoreAudio.h>

#include <map>
#include <mutex>

#include "standins/core_audio/control.hpp"

namespace com::zentravox::standin {

/// The status of every call that the stand-in refuses by itself.
inline constexpr OSStatus refused = -50;

/// The devices that are plugged in.
struct Hardware {
    AudioDeviceID id_of(const std::string& uid) const;
    Audio_Hardware* find(AudioDeviceID id);

    std::mutex mutex;
    std::map<AudioDeviceID, Audio_Hardware> devices;
    AudioDeviceID next_id = kAudioObjectSystemObject + 1;
    std::string default_output;
    std::string default_input;
    bool list_withheld = false;
    int list_requests = 0;
};

Hardware& hardware();

} // namespace com::zentravox::standin
