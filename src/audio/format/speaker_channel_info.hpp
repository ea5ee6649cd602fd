#pragma once

#include <zentravox/speakers.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace com::zentravox::audio {

inline constexpr std::uint32_t mono_mask = SPEAKER_MONO;
inline constexpr std::uint32_t stereo_mask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
inline constexpr std::uint32_t headphones_mask = SPEAKER_EAR_LEFT | SPEAKER_EAR_RIGHT;

/// A speaker mask has room for this many channels.
inline constexpr int max_channels = 32;

/// The fill mask (bit k: channel k of each frame holds data) of a block with all its channels written.
constexpr std::uint32_t full_fill_mask(int channels) {
    return channels >= max_channels ? ~0U : (1U << channels) - 1;
}

/// Where a speaker stands: x to the listener's right, y up, z to the front. Not normalised; zero for no direction.
struct SpeakerDirection {
    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(const SpeakerDirection&, const SpeakerDirection&) = default;
};

/// The speakers of a mask, in the order of a frame's channels. It does not change once built.
class SpeakerChannelInfo {
public:
    /// Bits without a known position are logged, and kept as channels without a direction.
    explicit SpeakerChannelInfo(std::uint32_t mask);

    static constexpr int channelsInMask(std::uint32_t mask) { return std::popcount(mask); }

    /// The position in a frame of one speaker, given by its single bit, or -1 if the mask lacks it.
    static constexpr int indexOfChannelInMask(std::uint32_t channel, std::uint32_t mask) {
        return (channel & mask) != 0 ? std::popcount(mask & (channel - 1)) : -1;
    }

    int channels() const { return channelsInMask(m_Mask); }

    static const SpeakerChannelInfo MonoSetup;

    std::vector<SpeakerDirection> m_Directions;
    std::vector<std::uint32_t> m_Channels; ///< The speaker bit of each channel.
    std::uint32_t m_Mask;
    float m_PanExponent; ///< 3D panning raises each speaker's angular weight to this power.
};

} // namespace com::zentravox::audio
