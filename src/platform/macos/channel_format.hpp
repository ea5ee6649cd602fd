#pragma once

#include <CoreAudio/CoreAudioTypes.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/macos/reports.hpp"

namespace com::zentravox::audio {

/// The speaker mask of an `AudioChannelLayout`; 0 if it has no usable channels.
std::uint32_t initChannelFormat(const Host& host, std::span<const std::byte> layout);

/// The layout that tells a unit where the channels of a speaker mask go.
AudioChannelLayout layout_of_speakers(std::uint32_t mask);

} // namespace com::zentravox::audio
