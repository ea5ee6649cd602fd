#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "soundbackends/coreaudio_ios/platform.hpp"
#include "standins/control.hpp"

/// A stand-in for the audio session and the audio units of iOS. Nothing happens by itself: each function here does its
/// work on the calling thread, which may be any. The main thread is the process's first.
namespace com::zentravox::standin::ios_audio {

/// Calls fail by their names in platform.hpp, with the description "refused". It counts units and observers.
Control& control();

struct Phone {
    double foundation_version = 1700;
    double sample_rate = 48000;
    std::uint32_t output_channels = 2;
    std::uint32_t input_channels = 1;
    soundbackend::ios::Common_Format hardware_format = soundbackend::ios::Common_Format::float32;
    std::optional<soundbackend::ios::Channel_Layout> layout;
    soundbackend::ios::Route route;
    bool grants_recording = true;
};

/// A unit keeps the channels that the phone had when it was made.
void set_phone(const Phone& phone);

struct Cycle {
    bool ran = false; ///< Whether a unit's hardware was running.
    bool silent = false;
    std::vector<std::int16_t> played;
};

/// One I/O cycle. The microphone hears these interleaved samples, and then silence.
Cycle pump(std::uint32_t frames, std::span<const std::int16_t> heard = {});

void interrupt(unsigned type);
void change_route(unsigned reason);
void reset_media_services();

void run_main_queue();

/// The calls that change the session or the hardware, since this was last asked.
std::vector<std::string> calls();

} // namespace com::zentravox::standin::ios_audio
