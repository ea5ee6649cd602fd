#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/format/speaker_channel_info.hpp"

namespace com::zentravox::audio {

/// One opening of one direction of a device, and the format that the device has in it.
struct ModeInfoInstance {
    std::uint32_t m_context_id = 0;
    int m_frequency = 0;
    std::uint32_t m_channel_mask = 0;
    int m_bit_depth = 0;

    int channels() const { return SpeakerChannelInfo::channelsInMask(m_channel_mask); }
    std::size_t frame_bytes() const { return static_cast<std::size_t>(channels() * m_bit_depth / 8); }
};

} // namespace com::zentravox::audio
