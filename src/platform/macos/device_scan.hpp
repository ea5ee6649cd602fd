#pragma once

#include <CoreAudio/CoreAudio.h>
#include <zentravox/soundbackend.h>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace com::zentravox::audio {

using Device_Type = zvxsoundbackend_deviceType;

inline constexpr std::array both_device_types{DEVICETYPE_PLAYBACK, DEVICETYPE_CAPTURE};

template <class Value>
struct Per_Direction {
    Value playback{};
    Value capture{};

    Value& operator[](Device_Type type) { return type == DEVICETYPE_PLAYBACK ? playback : capture; }
    const Value& operator[](Device_Type type) const { return type == DEVICETYPE_PLAYBACK ? playback : capture; }
};

/// The pseudo devices that stand for whatever the system's default is when they are opened.
inline constexpr Per_Direction<const char*> default_device_ids{"zv.coreAudio.dummy.playbackdefault",
                                                               "zv.coreAudio.dummy.capturedefault"};

struct Device_List {
    std::map<std::string, std::string> names; ///< By UID.
    std::string default_uid;                  ///< Empty if there is none.
};

using DeviceScan = Per_Direction<Device_List>;

/// Nothing if the system does not list its devices. A device that does not answer is left out.
std::optional<DeviceScan> enumerate_devices();

/// An empty ID stands for the default, too.
OSStatus resolve_device_id(Device_Type type, const std::string& id, AudioDeviceID& device);

/// The sum over the buffers of a stream configuration, which is an `AudioBufferList`.
UInt32 count_channels(std::span<const std::byte> configuration);

} // namespace com::zentravox::audio
