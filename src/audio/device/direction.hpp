#pragma once

#include <zentravox/soundbackend.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace com::zentravox::audio {

/// The numbers are those that the host's callback is given.
enum Direction : int { MODE_PLAYBACK = 0, MODE_CAPTURE = 1 };

inline constexpr std::array both_directions{MODE_PLAYBACK, MODE_CAPTURE};

/// What backends call the direction.
constexpr std::int8_t device_type_of(Direction direction) {
    return direction == MODE_PLAYBACK ? DEVICETYPE_PLAYBACK : DEVICETYPE_CAPTURE;
}

constexpr std::string_view name_of(Direction direction) {
    return direction == MODE_PLAYBACK ? "playback" : "capture";
}

/// Tells the host that a mode's devices or its default device changed. It is called with no lock held.
using Device_List_Changed_Callback = void (*)(const char* mode, int direction);

} // namespace com::zentravox::audio
