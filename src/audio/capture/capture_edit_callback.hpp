#pragma once

#include <cstdint>

namespace com::zentravox::audio {

/// A host function that may change 10 ms of interleaved 48 kHz samples in place. It runs on the capture thread.
using Capture_Edit_Callback = void (*)(std::uint64_t connection_id, std::int16_t* samples, int frames, int channels,
                                       int* edited);

/// In the `edited` flags before pre-processing: the host sets it to keep the block from being sent.
inline constexpr int raw_edit_withhold = 1 << 0;

/// In the `edited` flags after pre-processing: set when the block is going to be sent. The host may clear or set it.
inline constexpr int processed_edit_send = 1 << 1;

} // namespace com::zentravox::audio
