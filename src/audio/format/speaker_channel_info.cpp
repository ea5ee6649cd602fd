/*
 * Turns a speaker mask into parallel lists of channel bits and directions, plus an exponent for
 * panning. The constructor walks the mask from its lowest bit up and finds each direction in a
 * constant table. That table is constexpr, so it is ready when MonoSetup is built during static
 * initialisation.
 */
#include "audio/format/speaker_channel_info.hpp"

#include <algorithm>
#include <array>

#include "log/log.hpp"

namespace com::zentravox::audio {
namespace {

struct Speaker {
    std::uint32_t bit;
    SpeakerDirection direction;
};

constexpr std::array known_speakers{
    Speaker{SPEAKER_FRONT_LEFT, {-0.5F, 0, 1}},
    Speaker{SPEAKER_FRONT_RIGHT, {0.5F, 0, 1}},
    Speaker{SPEAKER_FRONT_CENTER, {0, 0, 1}},
    Speaker{SPEAKER_LOW_FREQUENCY, {0, 0, 0}},
    Speaker{SPEAKER_BACK_LEFT, {-0.5F, 0, -1}},
    Speaker{SPEAKER_BACK_RIGHT, {0.5F, 0, -1}},
    Speaker{SPEAKER_FRONT_LEFT_OF_CENTER, {-0.25F, 0, 1}},
    Speaker{SPEAKER_FRONT_RIGHT_OF_CENTER, {0.25F, 0, 1}},
    Speaker{SPEAKER_BACK_CENTER, {0, 0, -1}},
    Speaker{SPEAKER_SIDE_LEFT, {-1, 0, 0}},
    Speaker{SPEAKER_SIDE_RIGHT, {1, 0, 0}},
    Speaker{SPEAKER_TOP_CENTER, {0, 1, 1}},
    Speaker{SPEAKER_TOP_FRONT_LEFT, {-0.5F, 1, 1}},
    Speaker{SPEAKER_TOP_FRONT_CENTER, {0, 1, 1}},
    Speaker{SPEAKER_TOP_FRONT_RIGHT, {0.5F, 1, 1}},
    Speaker{SPEAKER_TOP_BACK_LEFT, {-0.5F, 1, -1}},
    Speaker{SPEAKER_TOP_BACK_CENTER, {0, 1, -1}},
    Speaker{SPEAKER_TOP_BACK_RIGHT, {0.5F, 1, -1}},
    Speaker{SPEAKER_EAR_LEFT, {-0.1F, 0, 0}},
    Speaker{SPEAKER_EAR_RIGHT, {0.1F, 0, 0}},
    Speaker{SPEAKER_MONO, {0, 0, 1}},
};

SpeakerDirection direction_of(int bit_index, std::uint32_t mask) {
    const auto speaker = std::ranges::find(known_speakers, 1U << bit_index, &Speaker::bit);
    if (speaker != known_speakers.end()) return speaker->direction;
    Log_Channel{}.warning("Unknown speaker location ", bit_index, " in mask ", mask);
    return {};
}

/// The more speakers there are, the narrower the angle that each one serves.
float pan_exponent(int speakers) {
    // Up to 3 speakers leave the weight as it is; 4 give about 2.67, 6 give 4 and 8 give about
    // 5.33.
    return speakers < 4 ? 1.0F : static_cast<float>(speakers) / 1.5F;
}

} // namespace

const SpeakerChannelInfo SpeakerChannelInfo::MonoSetup{mono_mask};

SpeakerChannelInfo::SpeakerChannelInfo(std::uint32_t mask)
    : m_Mask(mask), m_PanExponent(pan_exponent(channelsInMask(mask))) {
    // Ascending bits are the order by which indexOfChannelInMask counts, and both lists grow
    // together, so one index means the same speaker in each. Mask 0b101 puts bit 1 at channel 0
    // and bit 4 at channel 1.
    for (int bit_index = 0; bit_index < max_channels; ++bit_index) {
        if ((mask >> bit_index & 1) == 0) continue;
        m_Channels.push_back(1U << bit_index);
        m_Directions.push_back(direction_of(bit_index, mask));
    }
}

} // namespace com::zentravox::audio
