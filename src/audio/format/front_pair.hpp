#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "audio/format/speaker_channel_info.hpp"

namespace com::zentravox::audio {

/// The two channels of a layout that stereo goes to.
struct Front_Pair {
    int left;
    int right;
};

/// Headphones win over the front speakers where a layout has both.
constexpr std::optional<Front_Pair> front_pair_of(std::uint32_t mask) {
    if ((mask & stereo_mask) != stereo_mask && (mask & headphones_mask) != headphones_mask) return std::nullopt;
    const auto later = [mask](std::uint32_t speaker, std::uint32_t ear) {
        return std::max(SpeakerChannelInfo::indexOfChannelInMask(speaker, mask),
                        SpeakerChannelInfo::indexOfChannelInMask(ear, mask));
    };
    return Front_Pair{later(SPEAKER_FRONT_LEFT, SPEAKER_EAR_LEFT), later(SPEAKER_FRONT_RIGHT, SPEAKER_EAR_RIGHT)};
}

} // namespace com::zentravox::audio
