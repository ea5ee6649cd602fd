#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace com::zentravox::audio {

/// One captured block on its way from a backend's thread to the capture thread. Samples are interleaved.
struct Capture_Process_Sound_Info {
    std::string mode;
    std::string device_id;
    /// In the format that the device was registered with.
    std::vector<std::int16_t> samples;
    /// What the associated playback device played meanwhile; absent without echo cancellation.
    std::optional<std::vector<std::int16_t>> echo_samples;
    std::int32_t frame_count = 0;
    std::int32_t echo_frame_count = 0;
    /// The format of the echo reference; 0 says nothing about it.
    std::uint32_t echo_sample_rate = 0;
    std::uint32_t echo_channels = 0;
};

} // namespace com::zentravox::audio
